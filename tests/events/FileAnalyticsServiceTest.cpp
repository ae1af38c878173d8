/*
 * Checks the analytics file on disk: one JSON object per line, read back by ReadAll(), kept small
 * by rotation and closed to other users. The tests write through the service or put bytes in the
 * file by hand, then compare what the reader returns with what lies on disk. Where a restart
 * matters, a service lives in an inner block, so that the next one meets the file the last one
 * left.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
    // Process id and test name together keep parallel processes and tests apart. The data
    // directory is left uncreated, so the service has to make it with the first event.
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
        // The newline and quotes must come out escaped: a raw newline would break the record in
        // two and make the count below 3.
        EXPECT_TRUE(service.LogCustomEvent("Line\nbreak \"quoted\"", Params("s1")));
    }
    std::string raw = Raw();
    EXPECT_EQ(std::count(raw.begin(), raw.end(), '\n'), 2);
    // The dot does not match a newline in this regex syntax, so the final .*\n covers exactly one
    // line, the second record.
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
    // One record from before the tear and two after it. The fragment now ends in a newline but
    // still counts as one skipped line.
    ASSERT_EQ(after.records.size(), 3u);
    EXPECT_EQ(after.skippedLines, 1);
    EXPECT_EQ(after.records[1].name, "ConnectionClosed");
    EXPECT_EQ(after.records[2].parameters.at("SessionId"), "s2");
}

TEST_F(FileAnalyticsServiceTest, LinesThatAreNotRecordsAreSkipped) {
    fs::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary);
        // Five lines: text that is not JSON, an array, an object without time and parameters, an
        // empty line and a good record. The first three count as skipped; the empty one is passed
        // over without being counted.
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

// The file keeps at most about 1 MiB: past that it becomes the one older file (".1", replacing
// the one before) and a new file starts. The reader reads the older file first.
TEST_F(FileAnalyticsServiceTest, RotatesToOneOlderFileAtAboutOneMebibyteAndReadsBothInOrder) {
    const fs::path older = file.string() + ".1";
    const std::string padding(8 * 1024, 'x');
    constexpr int kEvents = 400;  // about 3.2 MiB in all
    {
        FileAnalyticsService service(file, log);
        for (int i = 0; i < kEvents; ++i) {
            auto params = Params("s");
            params["Index"] = i;
            params["Padding"] = padding;
            ASSERT_TRUE(service.LogCustomEvent("E", params));
            // Checked after each event, because the writer has to rotate before a record that
            // would cross the limit, not after it.
            ASSERT_LE(fs::file_size(file), 1024u * 1024u) << "event " << i;
        }
    }
    ASSERT_TRUE(fs::exists(older));
    EXPECT_LE(fs::file_size(older), 1024u * 1024u);
    EXPECT_GT(fs::file_size(older) + fs::file_size(file), 1024u * 1024u);
    EXPECT_FALSE(fs::exists(file.string() + ".2"));

    auto contents = FileAnalyticsService::ReadAll(file);
    EXPECT_EQ(contents.skippedLines, 0);
    // A record is slightly over 8 KiB, so fewer than 128 fit in 1 MiB. More than 128 therefore
    // needs both files, and two files hold fewer than 256.
    ASSERT_GT(contents.records.size(), 128u);
    ASSERT_LT(contents.records.size(), 260u);
    // The newest records, oldest first, none missing in between.
    const auto first = static_cast<int>(kEvents - contents.records.size());
    // If 150 records come back, first is 250 and the indexes must run from 250 to 399 without a
    // gap.
    for (std::size_t i = 0; i < contents.records.size(); ++i)
        ASSERT_EQ(contents.records[i].parameters.at("Index"), first + static_cast<int>(i)) << i;
}

// Another writer (a second instance) that rotated the file: this one follows it to the new
// file instead of filling the older one.
TEST_F(FileAnalyticsServiceTest, AWriterFollowsARotationByAnotherWriter) {
    const std::string padding(64 * 1024, 'x');
    FileAnalyticsService a(file, log);
    FileAnalyticsService b(file, log);
    // Makes b open the file before the rotation; otherwise it would simply open the new one later.
    ASSERT_TRUE(b.LogCustomEvent("FromB", Params("b")));
    auto params = Params("a");
    params["Padding"] = padding;
    // A record is over 64 KiB, so at most 15 fit in 1 MiB and 20 force one rotation.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(a.LogCustomEvent("FromA", params));  // rotates
    ASSERT_TRUE(b.LogCustomEvent("FromB", Params("b")));
    auto all = FileAnalyticsService::ReadAll(file);
    ASSERT_FALSE(all.records.empty());
    EXPECT_EQ(all.records.back().name, "FromB");
    EXPECT_LE(fs::file_size(file.string() + ".1"), 1024u * 1024u);
    // Had b kept to the file it first opened, its second event would be the last record here.
    EXPECT_EQ(FileAnalyticsService::ReadAll(file.string() + ".1").records.back().name, "FromA");
}

// The file holds the user's and the session's ids: only its owner may read it, also when an
// older version left it readable by everyone.
TEST_F(FileAnalyticsServiceTest, TheFileIsReadableByItsOwnerOnly) {
    auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    {
        FileAnalyticsService service(file, log);
        ASSERT_TRUE(service.LogCustomEvent("ConnectionOpened", Params("s1")));
    }
    EXPECT_EQ(mode(file), 0600u);
    // Loosens the mode by hand; the next service must tighten it again and still append, which
    // gives two records.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    {
        FileAnalyticsService service(file, log);
        ASSERT_TRUE(service.LogCustomEvent("ConnectionOpened", Params("s2")));
    }
    EXPECT_EQ(mode(file), 0600u);
    EXPECT_EQ(FileAnalyticsService::ReadAll(file).records.size(), 2u);
}

TEST_F(FileAnalyticsServiceTest, AFileThatCannotBeOpenedIsALoggedRefusal) {
    fs::create_directories(dir);
    { std::ofstream(dir / "plain") << "x"; }
    // The parent is a regular file, so opening fails whatever rights the test runs with, root
    // included. Construction must still succeed, since the refusal is reported by the event call.
    FileAnalyticsService service(dir / "plain" / "analytics.jsonl", log);
    EXPECT_FALSE(service.LogCustomEvent("ConnectionOpened", Params("s")));
    EXPECT_EQ(sink.Count(LogLevel::Warning, "Analytics: cannot open"), 1);
}

}  // namespace
}  // namespace tally
