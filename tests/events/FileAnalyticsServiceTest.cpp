#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <fstream>
#include <regex>

#include "platform/FileAnalyticsService.h"
#include "platform/Log.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

class FileAnalyticsServiceTest : public ::testing::Test {
protected:
    FileAnalyticsServiceTest() {
        dir = fs::temp_directory_path() /
              ("tally-analytics-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        file = dir / "data" / "analytics.jsonl";
    }
    ~FileAnalyticsServiceTest() override { fs::remove_all(dir); }

    static boost::json::object Params(std::string session) {
        return {{"SessionId", session}, {"UserId", "u"}, {"Language", "English"}};
    }
    std::string Raw() const {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    MemoryLogSink sink;
    Log log{sink};
    fs::path dir;
    fs::path file;
};

TEST_F(FileAnalyticsServiceTest, WritesOneCompactLinePerEventAndReadsThemBack) {
    {
        FileAnalyticsService service(file, log);
        EXPECT_FALSE(fs::exists(file)) << "nothing is created before the first event";
        EXPECT_TRUE(service.LogCustomEvent("ConnectionOpened", Params("s1")));
        EXPECT_TRUE(service.LogCustomEvent("Line\nbreak \"quoted\"", Params("s1")));
    }
    std::string raw = Raw();
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 2);
    std::regex line(
        R"(\{"time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","name":"ConnectionOpened",)"
        R"("parameters":\{"SessionId":"s1","UserId":"u","Language":"English"\}\}\n.*\n)");
    EXPECT_TRUE(std::regex_match(raw, line)) << raw;

    auto contents = FileAnalyticsService::ReadAll(file);
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.skippedLines, 0);
    EXPECT_EQ(contents.records[1].name, "Line\nbreak \"quoted\"");
    EXPECT_EQ(contents.records[0].parameters, Params("s1"));
}

// A crash in the middle of a line leaves it without its newline. The reader skips it, and the
// next run's writer starts on a fresh line so its own records stay whole.
TEST_F(FileAnalyticsServiceTest, ATornLastLineIsSkippedAndDoesNotSpoilTheNextRecords) {
    {
        FileAnalyticsService service(file, log);
        service.LogCustomEvent("ConnectionOpened", Params("s1"));
    }
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << R"({"time":"2025-01-01T00:00:00.000Z","name":"Connecti)";
    }
    auto torn = FileAnalyticsService::ReadAll(file);
    EXPECT_EQ(torn.records.size(), 1u);
    EXPECT_EQ(torn.skippedLines, 1);

    {
        FileAnalyticsService service(file, log);
        service.LogCustomEvent("ConnectionClosed", Params("s2"));
        service.LogCustomEvent("ConnectionOpened", Params("s2"));
    }
    auto after = FileAnalyticsService::ReadAll(file);
    ASSERT_EQ(after.records.size(), 3u);
    EXPECT_EQ(after.skippedLines, 1);
    EXPECT_EQ(after.records[1].name, "ConnectionClosed");
    EXPECT_EQ(after.records[2].parameters.at("SessionId"), "s2");
}

TEST_F(FileAnalyticsServiceTest, LinesThatAreNotRecordsAreSkipped) {
    fs::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary);
        out << "not json\n[1,2]\n{\"name\":\"x\"}\n\n"
            << R"({"time":"t","name":"ok","parameters":{}})"
            << "\n";
    }
    auto contents = FileAnalyticsService::ReadAll(file);
    ASSERT_EQ(contents.records.size(), 1u);
    EXPECT_EQ(contents.records[0].name, "ok");
    EXPECT_EQ(contents.skippedLines, 3);
    EXPECT_FALSE(FileAnalyticsService::ReadAll(dir / "absent").readable);
}

TEST_F(FileAnalyticsServiceTest, AFileThatCannotBeOpenedIsALoggedRefusal) {
    fs::create_directories(dir);
    { std::ofstream(dir / "plain") << "x"; }
    FileAnalyticsService service(dir / "plain" / "analytics.jsonl", log);
    EXPECT_FALSE(service.LogCustomEvent("ConnectionOpened", Params("s")));
    EXPECT_EQ(sink.Count(LogLevel::Warning, "Analytics: cannot open"), 1);
}

}  // namespace
}  // namespace tally
