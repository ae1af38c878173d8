#pragma once
// The steps of a screenshot run: input to feed the screen, frames to run between them.
// A script file holds one step per line, the command-line options without the dashes:
//   tap 195,400        down 10,20   move 15,20   up 15,20
//   type hello world   key Enter    frames 30    # a comment
//   show /Settings     hide /Connect            (an element shown or hidden by its path)
//   tapon /Main/Safe/Grid/ButtonsPanel/StreamButton   (a tap on the middle of an element)
//   call /Popups/Info InfoPopupDialog.ShowStep 2  (an asset-callable method, optional int)
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "platform/Keyboard.h"

namespace tally::screenshot {

struct Step {
    enum class Kind { Tap, Down, Move, Up, Type, Key, Frames, Wait, Show, Hide, Call, TapOn };
    Kind kind = Kind::Frames;
    Vec2 position;
    std::string text;
    tally::Key key = tally::Key::Unknown;
    int frames = 0;
    std::string method;           // Call: "Type.Method"
    std::optional<int> argument;  // Call: its int argument, if any
};

// Parses one step ("tap", "195,400"); nullopt with `error` set when it does not parse.
std::optional<Step> ParseStep(const std::string& command, const std::string& argument,
                              std::string& error);
// Parses a whole script; stops at the first bad line with `error` naming it.
std::optional<std::vector<Step>> ParseScript(const std::string& text, std::string& error);
std::optional<tally::Key> KeyByName(const std::string& name);

}  // namespace tally::screenshot
