/*
 * Turns the program's arguments into one action plus an optional connect link, and supplies the
 * help and version texts. Parse reads left to right and returns at the first error, with the
 * reason in the result instead of an exception.
 */
#include "app/CommandLine.h"

#include "link/ConnectLink.h"

namespace tally {

// Index 0 is already read as an argument, so the caller must leave out the program name.
CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    auto fail = [&line](std::string why) {
        line.action = Action::Error;
        line.error = std::move(why);
        return line;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option must come last, but a link may precede it: a link then "--screenshot a.png"
        // passes, while the reverse order, two links or "--help --version" fail.
        if (line.action != Action::Run || (line.link && arg.rfind("-", 0) != 0))
            return fail("too many arguments");
        if (ConnectLink::LooksLikeLink(arg)) {
            // The link may hold a password: it is never echoed in an error.
            line.link = arg;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            line.action = Action::Help;
        } else if (arg == "--version") {
            line.action = Action::Version;
        } else if (arg == "--screenshot") {
            if (i + 1 >= args.size()) return fail("--screenshot needs a file name");
            line.action = Action::Screenshot;
            // The increment consumes the file name, so it is not parsed as an argument, even if it
            // starts with a dash.
            line.screenshotFile = args[++i];
        } else {
            return fail("unknown argument: " + arg);
        }
    }
    return line;
}

std::string CommandLine::Usage() {
    return "usage: tally [--help] [--version] [--screenshot FILE] [obsws://HOST:PORT/PASSWORD]\n"
           "A remote control for OBS Studio: connect to the computer that runs OBS and control\n"
           "streaming, recording, audio and scenes.\n"
           "  --help             this text\n"
           "  --version          the version\n"
           "  --screenshot FILE  render the main screen to a PNG file and exit (no window; use\n"
           "                     QT_QPA_PLATFORM=offscreen where there is no display)\n"
           "  obsws://...        a link from OBS's \"Show Connect Info\": fills the address,\n"
           "                     port and password of the connect dialog\n";
}

std::string CommandLine::Version() {
    // TALLY_VERSION must expand to a string literal, as it is joined to its neighbours at compile
    // time.
    return "tally " TALLY_VERSION "\n";
}

}  // namespace tally
