// What the user set survives the app being killed at any moment. A child process runs the real
// app (the main screen, offscreen, its preference file in a folder of the test's) and keeps
// changing the theme (Alt+T), the language (Z+L) and the layout (through the layout editor's
// own steps), printing the store after every frame. The parent kills it with SIGKILL at a
// random moment, a few hundred times, each run starting from the file the last kill left.
// After every kill the file reads back whole as the last state printed, or as the one being
// saved when the kill came (that state differs from the last in what one step changes).
#if TALLY_SOAK_WITH_APP
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <boost/json.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/App.h"
#include "engine/Element.h"
#include "panel/ButtonsLayout.h"
#include "panel/CustomizeButtonsScreen.h"
#include "platform/FilePreferences.h"

namespace tally::test {
namespace {

namespace fs = std::filesystem;

CustomizeButtonsScreen* FindEditor(const Element& e) {
    if (auto* c = e.GetComponent<CustomizeButtonsScreen>()) return c;
    for (const auto& child : e.Children())
        if (auto* c = FindEditor(*child)) return c;
    return nullptr;
}

std::string Store(App& app) {
    return FilePreferences::Serialize(static_cast<FilePreferences&>(app.Preferences()).Values());
}

// The child: edits for ever, one line "<step> <store>" after every frame that changed it.
[[noreturn]] void RunChild(const fs::path& dir, unsigned seed) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tally";
    char* argv[] = {name, nullptr};
    QGuiApplication qapp(argc, argv);
    AppOptions options;
    options.prefsDir = dir;
    App app(options);
    if (!app.LoadScreen()) std::_Exit(3);
    CustomizeButtonsScreen* editor = nullptr;
    for (const auto& root : app.GetScreen().Roots())
        if (!editor) editor = FindEditor(*root);
    if (!editor) std::_Exit(4);
    std::mt19937 random(seed);
    auto& keys = app.Keyboard();
    app.RunFrame();
    std::printf("ready %s", Store(app).c_str());
    std::fflush(stdout);
    for (long step = 0;; ++step) {
        switch (random() % 3) {
            case 0:  // the next theme
                keys.Press(Key::LeftAlt);
                keys.Press(Key::T);
                app.RunFrame();
                keys.Release(Key::T);
                break;
            case 1:  // the next language
                keys.Press(Key::Z);
                keys.Press(Key::L);
                app.RunFrame();
                keys.Release(Key::L);
                break;
            default:  // a cell of the layout becomes another button
                editor->Show();
                editor->OnButtonSelect(static_cast<int32_t>(random() % 12));
                editor->OnButtonsSelected(ButtonInfo{static_cast<ButtonAction>(1 + random() % 5),
                                                     static_cast<int32_t>(random() % 3)});
                break;
        }
        app.RunFrame();
        keys.Release(Key::LeftAlt);
        keys.Release(Key::Z);
        std::printf("%ld %s", step, Store(app).c_str());
        std::fflush(stdout);
    }
}

boost::json::object Parse(const std::string& text) {
    boost::json::error_code ec;
    auto v = boost::json::parse(text, ec);
    return !ec && v.is_object() ? v.get_object() : boost::json::object{};
}

// How many of the keys the user sets differ between two stores.
int Differences(const boost::json::object& a, const boost::json::object& b) {
    int n = 0;
    for (const char* key : {"theme", "locale", "layout.custom"}) {
        const auto* x = a.if_contains(key);
        const auto* y = b.if_contains(key);
        if ((x == nullptr) != (y == nullptr) || (x && *x != *y)) ++n;
    }
    return n;
}

TEST(CrashSafetyTest, KillingTheAppWhileItSavesLeavesTheLastOrTheNextState) {
    if (const char* child = std::getenv("TALLY_CRASH_CHILD"))
        RunChild(child, static_cast<unsigned>(std::atoi(std::getenv("TALLY_CRASH_SEED"))));
    const char* env = std::getenv("TALLY_CRASH_RUNS");
    const int runs = env ? std::atoi(env) : 200;
    const fs::path dir = fs::temp_directory_path() / ("tally-crash-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::mt19937 random(20240601);
    long steps = 0, killedWhileSaving = 0;
    for (int run = 0; run < runs; ++run) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::setenv("TALLY_CRASH_CHILD", dir.c_str(), 1);
            ::setenv("TALLY_CRASH_SEED", std::to_string(run).c_str(), 1);
            ::execl("/proc/self/exe", "soak", "--gtest_filter=CrashSafetyTest.*",
                    static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(out[1]);
        // Wait for "ready", then kill after 0 to 120 ms of editing.
        std::string output;
        char buf[65536];
        auto read = [&] {
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0) output.append(buf, static_cast<size_t>(n));
            return n > 0;
        };
        while (output.find("ready") == std::string::npos && read()) {
        }
        ASSERT_NE(output.find("ready"), std::string::npos) << "the app did not start: " << output;
        ::usleep(static_cast<useconds_t>(random() % 120000));
        ::kill(pid, SIGKILL);
        while (read()) {
        }
        ::close(out[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);

        // The last whole line is the last state the app saved.
        std::vector<std::string> lines;
        std::istringstream in(output.substr(output.find("ready")));
        for (std::string line; std::getline(in, line);)
            if (!in.eof()) lines.push_back(line.substr(line.find(' ') + 1));
        ASSERT_FALSE(lines.empty());
        steps += static_cast<long>(lines.size()) - 1;
        std::ifstream file(dir / "preferences.json");
        std::stringstream text;
        text << file.rdbuf();
        auto stored = Parse(text.str());
        ASSERT_FALSE(stored.empty())
            << "run " << run << ": the file does not read back: " << text.str();
        auto last = Parse(lines.back());
        const int differences = Differences(stored, last);
        if (differences != 0) ++killedWhileSaving;
        EXPECT_LE(differences, 1) << "run " << run
                                  << ": the file is neither the last state nor the next\n"
                                  << text.str() << "\nlast: " << lines.back();
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().string().find("unreadable"), std::string::npos) << entry.path();
        if (HasFailure()) break;
    }
    std::printf("[ soak ] %d kills after %ld steps in all; %ld left the state being saved\n", runs,
                steps, killedWhileSaving);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tally::test
#endif
