// What a text from OBS looks like once it is shown: cut at a code point boundary, direction
// controls out, one line.
#include <gtest/gtest.h>

#include "link/ServerText.h"
#include "ui/Utf8.h"

namespace tally::server_text {
namespace {

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Cut never splits a sequence, whatever width the code point at the cut has.
TEST(ServerTextTest, CutKeepsWholeCodePointsAndMarksTheCut) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t max;
        std::string expected;
    } cases[] = {
        {"short text stays", "Scene 1", 256, "Scene 1"},
        {"exactly the limit stays", Repeat("a", 256), 256, Repeat("a", 256)},
        {"one over: 255 and an ellipsis", Repeat("a", 257), 256, Repeat("a", 255) + "\u2026"},
        {"two-byte letters", Repeat("\u00e9", 300), 256, Repeat("\u00e9", 255) + "\u2026"},
        {"three-byte letters", Repeat("\u6f22", 300), 256, Repeat("\u6f22", 255) + "\u2026"},
        {"four-byte letters", Repeat("\U0001F3A5", 300), 256, Repeat("\U0001F3A5", 255) + "\u2026"},
        {"a wide letter right at the cut", Repeat("a", 254) + "\U0001F3A5\u00e9xyz", 256,
         Repeat("a", 254) + "\U0001F3A5\u2026"},
        {"counts code points, not bytes", Repeat("\u00e9", 256), 256, Repeat("\u00e9", 256)},
        {"a stray byte counts as one", Repeat("a", 3) + "\xff" + "bcd", 5, "aaa\xff\u2026"},
        {"limit one", "ab", 1, "\u2026"},
        {"limit zero", "ab", 0, ""},
        {"empty", "", 256, ""},
    };
    for (const auto& c : cases) {
        std::string cut = Cut(c.text, c.max);
        EXPECT_EQ(cut, c.expected) << c.what;
        EXPECT_LE(utf8::CountCodePoints(cut), c.max) << c.what;
        EXPECT_EQ(utf8::Sanitize(cut).size(),
                  cut.size() - (c.text.find('\xff') != std::string::npos))
            << c.what << ": no sequence was split";
    }
}

TEST(ServerTextTest, ShownTextsHaveNoDirectionControlsAndKeepToOneLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"an override reversing a name", "\u202Eevil", "evil"},
        {"override and pop", "a\u202Ebc\u202Cd", "abcd"},
        {"embeddings", "\u202Ax\u202By\u202Dz\u202C", "xyz"},
        {"isolates", "\u2066a\u2067b\u2068c\u2069", "abc"},
        {"marks stay", "a\u200Eb\u200Fc\u061Cd", "a\u200Eb\u200Fc\u061Cd"},
        {"right-to-left letters stay", "\u05E9\u05DC\u05D5\u05DD 2", "\u05E9\u05DC\u05D5\u05DD 2"},
        {"line breaks and tabs become spaces", "Scene\n2\tnow\r", "Scene 2 now "},
        {"other control characters too",
         std::string("a\0b\x1b"
                     "c\u0085d",
                     8),
         "a b c d"},
        {"bytes that are not UTF-8", "a\xffz\xc3", "a\uFFFDz\uFFFD"},
        {"plain names unchanged", "Pause \u2615", "Pause \u2615"},
    };
    for (const auto& c : cases) EXPECT_EQ(ForDisplay(c.text), c.expected) << c.what;
}

TEST(ServerTextTest, AMegabyteNameIsShownAsItsFirst255CodePoints) {
    std::string name = "\u202E" + Repeat("\u00e9", 1 << 19);  // 1 MiB and 2 bytes
    std::string shown = ForDisplay(name);
    // The override is one of the 256 code points read; it is taken out, the rest is cut.
    EXPECT_EQ(shown, Repeat("\u00e9", 254) + "\u2026");
    // Only controls make a shown text shorter: one made of controls alone shows as nothing.
    EXPECT_EQ(ForDisplay(Repeat("\u202E", 1 << 18)), "\u2026");
}

TEST(ServerTextTest, TheConsoleKeepsLinesAndWritesDirectionControlsAsJsonEscapes) {
    std::string reply = "{\"name\":\"\u202Eevil\u202C\",\n\"status\":\"ok\"}";
    EXPECT_EQ(ForConsole(reply), "{\"name\":\"\\u202eevil\\u202c\",\n\"status\":\"ok\"}");
    std::string big = "{\"x\":\"" + Repeat("y", 10000) + "\"}";
    std::string shown = ForConsole(big);
    EXPECT_EQ(utf8::CountCodePoints(shown), kConsoleCodePoints);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
}

}  // namespace
}  // namespace tally::server_text
