#pragma once
// The real `tally` binary for benchmarks that measure the app as a user runs it: an Xvfb of its
// own, the binary started on it with a preference folder of its own, a left click on its window
// through XTEST (python3-xlib, tests/bench/cost/x11probe.py), and the process's CPU time and
// wake-ups read from /proc.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace tally::test {

// An Xvfb on a free display number, gone with the object.
struct XServer {
    XServer() {
        namespace fs = std::filesystem;
        for (int n = 90; n < 140; ++n) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            name = std::to_string(n);
            name.insert(0, 1, ':');  // not ":" + ...: GCC 12 warns falsely (-Wrestrict) on that
            pid = ::fork();
            if (pid == 0) {
                int devnull = ::open("/dev/null", O_WRONLY);
                ::dup2(devnull, 1);
                ::dup2(devnull, 2);
                ::execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "800x1000x24", "-nolisten",
                         "tcp", static_cast<char*>(nullptr));
                std::_Exit(127);
            }
            fs::path socket = "/tmp/.X11-unix/X" + std::to_string(n);
            for (int i = 0; i < 500 && !fs::exists(socket); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (fs::exists(socket)) return;
            Stop();
        }
        name.clear();
    }
    ~XServer() { Stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    void Stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    bool Ok() const { return !name.empty(); }
    std::string name;
    pid_t pid = -1;
};

// Runs the X11 probe script `probe` with `args` on `display`; returns what it printed.
inline std::string RunX11Probe(const std::string& probe, const std::string& display,
                               const std::string& args) {
    std::string command = "DISPLAY=" + display + " /usr/bin/python3 " + probe + " " + args;
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// A preference file past the first runs (no start-up popup), with the connect dialog filled in
// for 127.0.0.1:`port` (0: as shipped).
inline void WriteSettledPreferencesFile(const std::filesystem::path& dir, unsigned short port) {
    std::ofstream file(dir / "preferences.json");
    file << R"({"SessionsCount":5,"info_shown":1,"rated":1)";
    if (port != 0) file << R"(,"server.ip":"127.0.0.1","server.port":")" << port << '"';
    file << "}\n";
}

// The binary `path`, offscreen or on `display`, with `prefsDir` as its preference folder;
// stopped with SIGTERM when the object goes.
struct AppProcess {
    AppProcess(const std::string& path, const std::filesystem::path& prefsDir,
               const std::string& display) {
        pid = ::fork();
        if (pid == 0) {
            if (display.empty())
                ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            else
                ::setenv("DISPLAY", display.c_str(), 1), ::unsetenv("QT_QPA_PLATFORM");
            ::setenv("TALLY_PREFS_DIR", prefsDir.c_str(), 1);
            ::setenv("TALLY_LOOPBACK_ONLY", "1", 1);
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 2);
            ::execl(path.c_str(), "tally", static_cast<char*>(nullptr));
            std::_Exit(127);
        }
    }
    ~AppProcess() {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;
    // User and system CPU seconds of all its threads so far.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::size_t close = text.rfind(')');
        if (close == std::string::npos) return 0;
        // After "pid (name)": state is field 3, utime 14, stime 15.
        std::istringstream rest(text.substr(close + 1));
        std::string field;
        double ticks = 0;
        for (int i = 3; rest >> field && i <= 15; ++i)
            if (i == 14 || i == 15) ticks += std::stod(field);
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // Context switches of each of its threads so far, by thread id: every wake-up of any.
    std::map<std::string, long> ContextSwitches() const {
        namespace fs = std::filesystem;
        std::map<std::string, long> byThread;
        std::error_code ec;
        for (const auto& task :
             fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            std::ifstream status(task.path() / "status");
            std::string line;
            long total = 0;
            while (std::getline(status, line))
                if (line.find("ctxt_switches:") != std::string::npos)
                    total += std::stol(line.substr(line.find(':') + 1));
            byThread[task.path().filename().string()] = total;
        }
        return byThread;
    }
    bool Running() const { return ::kill(pid, 0) == 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
    pid_t pid = -1;
};

// How long the whole-app figures watch the app: TALLY_COST_SECONDS, else 60 s.
inline double CostSeconds() {
    const char* env = std::getenv("TALLY_COST_SECONDS");
    return env ? std::atof(env) : 60.0;
}

// What the app used while it was watched.
struct AppUsage {
    double seconds = 0;
    double coreSharePercent = 0;  // CPU time of all its threads over the time, in % of one core
    double wakeupsPerSecond = 0;  // context switches of all its threads
};

// Watches `app` for `seconds` (sleeping meanwhile) and says what it used.
inline AppUsage WatchUsage(const AppProcess& app, double seconds) {
    const double cpu0 = app.CpuSeconds();
    const auto switches0 = app.ContextSwitches();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    AppUsage usage;
    usage.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    usage.coreSharePercent = 100 * (app.CpuSeconds() - cpu0) / usage.seconds;
    long switches = 0;  // threads that came meanwhile count whole, those that left not at all
    for (const auto& [tid, count] : app.ContextSwitches()) {
        auto before = switches0.find(tid);
        switches += count - (before == switches0.end() ? 0 : before->second);
    }
    usage.wakeupsPerSecond = static_cast<double>(switches) / usage.seconds;
    return usage;
}

}  // namespace tally::test
