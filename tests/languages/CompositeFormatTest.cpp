/*
 * Checks how CompositeFormat::Format fills one argument into a format: exact output for
 * well-formed formats, padding of non-ASCII text, and nullopt instead of partial text for
 * malformed formats.
 */
#include <gtest/gtest.h>

#include "languages/CompositeFormat.h"

namespace tally {
namespace {

TEST(CompositeFormatTest, FormatsOneArgumentTheWayCompositeFormattingDoes) {
    struct Case {
        const char* format;
        const char* expected;
    };
    // Doubled braces are read from the left: "{{{0}}}" is an escaped brace, the item, then an
    // escaped brace.
    const Case cases[] = {
        {"{0}", "ab"},
        {"Mic: {0}!", "Mic: ab!"},
        {"{0}-{0}", "ab-ab"},
        {"{{{0}}}", "{ab}"},
        {"{{0}}", "{0}"},
        {"}}{{", "}{"},
        {"[{0,4}]", "[  ab]"},
        {"[{0,-4}]", "[ab  ]"},
        {"[{0,1}]", "[ab]"},
        {"[{0 , 3}]", "[ ab]"},
        {"{0:N2}", "ab"},
        {"no placeholder", "no placeholder"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompositeFormat::Format(c.format, "ab"), c.expected) << c.format;
}

TEST(CompositeFormatTest, AlignmentCountsCodeUnitsNotBytes) {
    EXPECT_EQ(CompositeFormat::Format("{0,3}", "\u00e9"), "  \u00e9");
    // U+1F600 takes four bytes in UTF-8 but two UTF-16 code units, so width 3 leaves room for one
    // space; by bytes there would be none.
    EXPECT_EQ(CompositeFormat::Format("{0,3}", "\U0001F600"), " \U0001F600");
}

TEST(CompositeFormatTest, RejectsWhatIsNotACompositeFormat) {
    for (const char* bad : {"{", "}", "{0", "{1}", "{x}", "{}", "{ 0}", "{0,}", "{0,x}", "a}b",
                            "{0:{}", "{-1}", "{0,99999999}", "{00000000000000000001}"})
        EXPECT_EQ(CompositeFormat::Format(bad, "ab"), std::nullopt) << bad;
}

}  // namespace
}  // namespace tally
