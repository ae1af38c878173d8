#pragma once
// The desktop app's command line: `tally [--help] [--version] [--screenshot FILE] [LINK]`.
// LINK is an obsws:// link (what OBS's "Show Connect Info" gives, or a link opened with the
// app): it fills the connect dialog. Unknown options are refused, so a typo never starts the
// app doing something else.
#include <optional>
#include <string>
#include <vector>

namespace tally {

struct CommandLine {
    enum class Action { Run, Help, Version, Screenshot, Error };
    Action action = Action::Run;
    std::string screenshotFile;       // with Action::Screenshot
    std::optional<std::string> link;  // with Action::Run: an obsws:// link to connect with
    std::string error;                // with Action::Error: what was wrong, for one line on stderr

    static CommandLine Parse(const std::vector<std::string>& args);  // without argv[0]
    static std::string Usage();
    static std::string Version();
};

}  // namespace tally
