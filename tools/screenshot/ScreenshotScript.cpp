/*
 * Turns a text script into a list of steps, one per line, without carrying any of them out.
 * ParseScript splits each line into a command and its argument, and ParseStep checks the argument
 * and fills the Step fields which that command uses. The first bad line ends the parse with no
 * steps and a message naming the line.
 */
#include "ScreenshotScript.h"

#include <charconv>
#include <sstream>

namespace tally::screenshot {

namespace {

// The whole text has to be the number, so "12px", " 12" and "+12" fail. from_chars ignores the
// locale, so the decimal point is always ".".
bool ParseFloat(const std::string& s, float& out) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc{} && res.ptr == s.data() + s.size();
}

// Splits at the first comma: "12.5,40" gives x 12.5 and y 40, while "1, 2" and "1,2,3" fail in the
// second half. On failure `out` may already hold a new x.
bool ParsePoint(const std::string& s, Vec2& out) {
    auto comma = s.find(',');
    if (comma == std::string::npos) return false;
    return ParseFloat(s.substr(0, comma), out.x) && ParseFloat(s.substr(comma + 1), out.y);
}

}  // namespace

// Names are case-sensitive. A single capital letter is counted from Key::A, so "C" is Key::A + 2;
// this relies on the letters A to Z being consecutive in the enum.
std::optional<tally::Key> KeyByName(const std::string& name) {
    static const std::pair<const char*, tally::Key> named[] = {
        {"Enter", Key::Enter},
        {"Return", Key::Enter},
        {"Escape", Key::Escape},
        {"Backspace", Key::Backspace},
        {"Delete", Key::Delete},
        {"Left", Key::Left},
        {"Right", Key::Right},
        {"Home", Key::Home},
        {"End", Key::End},
        {"Tab", Key::Tab},
        {"Space", Key::Space},
        {"LeftAlt", Key::LeftAlt},
        {"RightAlt", Key::RightAlt},
        {"AltGr", Key::AltGr},
        {"LeftShift", Key::LeftShift},
        {"RightShift", Key::RightShift},
        {"LeftControl", Key::LeftControl},
        {"RightControl", Key::RightControl},
    };
    for (const auto& [n, k] : named)
        if (name == n) return k;
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
    return std::nullopt;
}

// `error` is written only on failure and is not cleared on success, so test the returned optional
// and not the text.
std::optional<Step> ParseStep(const std::string& command, const std::string& argument,
                              std::string& error) {
    Step step;
    auto point = [&](Step::Kind kind) -> std::optional<Step> {
        step.kind = kind;
        if (!ParsePoint(argument, step.position)) {
            error = command + ": expected x,y in layout units from the top-left, got '" + argument +
                    "'";
            return std::nullopt;
        }
        return step;
    };
    if (command == "tap") return point(Step::Kind::Tap);
    if (command == "down") return point(Step::Kind::Down);
    if (command == "move") return point(Step::Kind::Move);
    if (command == "up") return point(Step::Kind::Up);
    if (command == "type") {
        step.kind = Step::Kind::Type;
        // Taken as it stands: spaces are kept, and an empty argument is accepted.
        step.text = argument;
        return step;
    }
    if (command == "key") {
        step.kind = Step::Kind::Key;
        auto key = KeyByName(argument);
        if (!key) {
            error = "key: unknown key '" + argument +
                    "' (Enter, Escape, Backspace, Delete, Left, Right, Home, End, Tab, Space, A-Z, "
                    "...)";
            return std::nullopt;
        }
        step.key = *key;
        return step;
    }
    if (command == "frames" || command == "wait") {
        // "wait MS": frames in real time for MS milliseconds, for work on other threads
        // (a connection to a server) to arrive.
        step.kind = command == "wait" ? Step::Kind::Wait : Step::Kind::Frames;
        // Both commands store their number in step.frames, as milliseconds for "wait". The end
        // pointer is compared so that "12ms" is refused and not read as 12; a number too large for
        // the field is refused through res.ec.
        auto res = std::from_chars(argument.data(), argument.data() + argument.size(), step.frames);
        if (res.ec != std::errc{} || res.ptr != argument.data() + argument.size() ||
            step.frames < 0 || step.frames > 100000) {
            error = command + ": expected a count from 0 to 100000, got '" + argument + "'";
            return std::nullopt;
        }
        return step;
    }
    if (command == "show" || command == "hide" || command == "tapon") {
        step.kind = command == "show"   ? Step::Kind::Show
                    : command == "hide" ? Step::Kind::Hide
                                        : Step::Kind::TapOn;
        step.text = argument;
        if (!argument.starts_with("/")) {
            error =
                command + ": expected an element path such as /Settings, got '" + argument + "'";
            return std::nullopt;
        }
        return step;
    }
    if (command == "call") {
        step.kind = Step::Kind::Call;
        // "/Settings Panel.Open 3" gives the path "/Settings", the method "Panel.Open" and the
        // argument 3.
        std::istringstream words(argument);
        std::string extra;
        words >> step.text >> step.method;
        int value = 0;
        // Without a number step.argument is left as it was, so a call with no argument can be told
        // from one with 0.
        if (words >> value) step.argument = value;
        // A failed read of the number leaves the stream in error, so it is cleared before looking
        // for leftovers. That catches "go" in place of a number as well as a second word after it,
        // while a plain end of text passes.
        if (!step.text.starts_with("/") || step.method.find('.') == std::string::npos ||
            (words.clear(), words >> extra)) {
            error = "call: expected 'PATH Type.Method [int]', got '" + argument + "'";
            return std::nullopt;
        }
        return step;
    }
    error = "unknown step '" + command + "'";
    return std::nullopt;
}

// A script of blank lines and comments gives an empty list, which is a success and not nullopt.
std::optional<std::vector<Step>> ParseScript(const std::string& text, std::string& error) {
    std::vector<Step> steps;
    std::istringstream in(text);
    std::string line;
    // Skipped lines are counted too, so the number in a message matches the script as seen in an
    // editor.
    for (int number = 1; std::getline(in, line); ++number) {
        // Lets scripts with Windows line ends through; the "\r" would otherwise become part of the
        // argument.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line = line.substr(first);
        // Only the first space separates, and a tab does not. Further spaces belong to the
        // argument, so "type  a" types " a" and "tap  1,2" is refused. With no space the whole
        // line is the command.
        auto space = line.find(' ');
        std::string command = line.substr(0, space);
        std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        auto step = ParseStep(command, argument, error);
        if (!step) {
            error = "line " + std::to_string(number) + ": " + error;
            return std::nullopt;
        }
        steps.push_back(*step);
    }
    return steps;
}

}  // namespace tally::screenshot
