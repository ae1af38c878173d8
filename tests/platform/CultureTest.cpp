// The invariant culture and the JSON the simulated OBS writes, under a comma-decimal C locale.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "platform/Culture.h"
#include "support/CommaLocale.h"

namespace tally::test {
namespace {

TEST(InvariantCultureTest, FormatsWithItsOwnMarkWhateverTheCLocale) {
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma C locale" : "C locale");
        // Empty in the first pass; in the second it holds the locale object until the end of the
        // pass, past the checks.
        std::optional<CommaLocale> locale;
        if (comma) {
            locale.emplace();
            TALLY_NEED_COMMA_LOCALE(*locale);
        }
        EXPECT_EQ(InvariantCulture("en", '.').FormatFixed(2.65, 1), "2.6");  // 2.6499999...
        EXPECT_EQ(InvariantCulture("en", '.').FormatFixed(1234567.891, 2), "1234567.89");
        EXPECT_EQ(InvariantCulture("de", ',').FormatFixed(30, 2), "30,00");
        // -0.5 lies halfway between -1 and 0; the tie goes to the even 0 and the sign is kept.
        EXPECT_EQ(InvariantCulture("en", '.').FormatFixed(-0.5, 0), "-0");
        EXPECT_EQ(InvariantCulture("en", '.').FormatFixed(7, 0), "7");
    }
}

}  // namespace
}  // namespace tally::test
