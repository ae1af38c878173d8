/*
 * Checks the JSON preference store against real files: values that survive a save, unreadable or
 * mistyped content, a save that fails and a writer killed while saving. Each test has a folder of
 * its own, filled by a store's Save or with raw bytes from WriteRaw. A new store on the same path
 * then shows what the next start of a program would read, and the log sink shows which warnings it
 * gave.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/FilePreferences.h"
#include "platform/Log.h"

namespace tally {
namespace {

namespace fs = std::filesystem;

class FilePreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel test processes out of each other's
        // folders.
        dir = fs::temp_directory_path() /
              ("tally-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "preferences.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    void WriteRaw(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    int FilesAside() {
        int n = 0;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".unreadable-") != std::string::npos) ++n;
        return n;
    }

    fs::path dir, file;
    MemoryLogSink sink;
    Log log{sink};
};

TEST_F(FilePreferencesTest, SavedValuesReadBackInANewStore) {
    {
        // The inner scope ends this store first, so the second one can have the values from the
        // file alone. The quotes and the line break in the text need escaping in JSON.
        FilePreferences prefs(file, log);
        prefs.SetString("server.ip", "10.0.0.\"7\"\n");
        prefs.SetInt("night_mode", 1);
        prefs.SetString("empty", "");
        ASSERT_TRUE(prefs.Save());
        EXPECT_FALSE(prefs.IsDirty());
    }
    FilePreferences again(file, log);
    EXPECT_EQ(again.GetString("server.ip", "x"), "10.0.0.\"7\"\n");
    EXPECT_EQ(again.GetInt("night_mode", 5), 1);
    EXPECT_TRUE(again.HasKey("empty"));
    EXPECT_EQ(again.GetString("empty", "fallback"), "");
    EXPECT_FALSE(again.HasKey("theme"));
    EXPECT_EQ(again.GetString("theme", "fallback"), "fallback");
    EXPECT_TRUE(sink.Lines().empty());
}

TEST_F(FilePreferencesTest, ReadingAKeyAsTheOtherKindGivesTheFallback) {
    FilePreferences prefs(file, log);
    prefs.SetInt("n", 3);
    prefs.SetString("s", "7");
    EXPECT_EQ(prefs.GetString("n", "fb"), "fb");
    EXPECT_EQ(prefs.GetInt("s", -1), -1);
    prefs.DeleteKey("n");
    EXPECT_FALSE(prefs.HasKey("n"));
}

TEST_F(FilePreferencesTest, UnreadableFilesAreKeptAsideAndTheStoreStartsEmpty) {
    const std::string cases[] = {"{\"server.ip\": \"1.2", "[1,2,3]", "\"text\"",
                                 "\xff\xfe garbage"};
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        WriteRaw(text);
        // The folder is shared by the cases, so files set aside earlier still count: the third
        // case starts at 2 and expects 3.
        int before = FilesAside();
        sink.Clear();
        FilePreferences prefs(file, log);
        EXPECT_FALSE(prefs.HasKey("server.ip"));
        EXPECT_EQ(sink.Count(LogLevel::Warning, "starting from defaults"), 1);
        EXPECT_EQ(FilesAside(), before + 1);
        EXPECT_FALSE(fs::exists(file));
        // Make the aside names distinct for the next case (they carry a timestamp).
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".unreadable-") != std::string::npos &&
                e.path().extension() != ".kept")
                fs::rename(e.path(), e.path().string() + std::to_string(before) + ".kept");
    }
}

TEST_F(FilePreferencesTest, MembersOfOtherKindsAreSkippedWithAWarning) {
    // c has a fraction, d is an array, e is above 2147483647 and f is not taken as 1: four skipped
    // members, one warning for each.
    WriteRaw(R"({"a":"text","b":12,"c":1.5,"d":[1],"e":99999999999,"f":true})");
    FilePreferences prefs(file, log);
    EXPECT_EQ(prefs.GetString("a"), "text");
    EXPECT_EQ(prefs.GetInt("b"), 12);
    for (const char* k : {"c", "d", "e", "f"}) EXPECT_FALSE(prefs.HasKey(k)) << k;
    EXPECT_EQ(sink.Count(LogLevel::Warning, "neither a text nor a 32-bit integer"), 4);
}

TEST_F(FilePreferencesTest, AFailedSaveIsReportedAndNotRetriedEveryFrame) {
    FilePreferences prefs(dir / "missing-parent-is-a-file" / "p.json", log);
    std::ofstream(dir / "missing-parent-is-a-file") << "not a folder";
    prefs.SetString("k", "v");
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(sink.Count(LogLevel::Warning, "cannot save"), 1);
    // Clean although nothing was written: a caller that saves while the store is dirty would
    // otherwise try again each frame.
    EXPECT_FALSE(prefs.IsDirty());
}

// A writer process saves in a loop and is killed at random moments; every time, the file then
// reads back whole, as one of the states the writer saved.
TEST_F(FilePreferencesTest, KillingAWriterMidSaveLeavesTheOldOrTheNewFile) {
    std::mt19937 rng(42);
    int lastSeen = -1;
    for (int round = 0; round < 150; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves its loop, so it runs none of the test code below and ends by the
        // kill.
        if (child == 0) {
            MemoryLogSink quiet;
            Log childLog(quiet);
            FilePreferences prefs(file, childLog);
            // Goes on from the stored count, so the number grows across rounds: after 37 the next
            // child writes 38. The payload length follows from it (4097 gives 1), which lets the
            // reader notice a file mixed from two saves.
            for (int i = prefs.GetInt("counter", 0) + 1;; ++i) {
                prefs.SetInt("counter", i);
                prefs.SetString("payload", std::string(static_cast<std::size_t>(i % 4096), 'x'));
                prefs.Save();
            }
        }
        ::usleep(std::uniform_int_distribution<int>(200, 4000)(rng));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        sink.Clear();
        FilePreferences reader(file, log);
        // Checked before the key: a torn file would also read as having no counter and pass for a
        // round without a save.
        ASSERT_EQ(sink.Count(LogLevel::Warning, ""), 0) << "round " << round;
        if (!reader.HasKey("counter")) continue;  // killed before its first save
        int counter = reader.GetInt("counter");
        EXPECT_EQ(reader.GetString("payload").size(), static_cast<std::size_t>(counter % 4096));
        // Equal is allowed, since a child may die before its first save of the round.
        EXPECT_GE(counter, lastSeen);
        lastSeen = counter;
    }
    // Guards against 150 rounds that were all skipped with nothing checked.
    EXPECT_GT(lastSeen, 0);
}

}  // namespace
}  // namespace tally
