// The simulated OBS's JSON writer: sorted keys, and numbers in JSON's own form whatever the
// C locale of the process it runs in (a Qt app sets it from LC_ALL).
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "SortedJson.h"
#include "support/CommaLocale.h"

namespace tally::test {
namespace {

TEST(SortedJsonTest, WritesSortedKeysAndDecimalPointsUnderACommaLocale) {
    CommaLocale comma;
    TALLY_NEED_COMMA_LOCALE(comma);
    boost::json::object stats{{"fps", 30.0}, {"cpu-usage", 2.6525635719299316}, {"n", 3}};
    std::string text = obssim::SortedJson(stats);
    EXPECT_EQ(text, R"({"cpu-usage":2.6525635719299316,"fps":30,"n":3})");
    EXPECT_EQ(boost::json::parse(text).at("cpu-usage").as_double(), 2.6525635719299316);
}

}  // namespace
}  // namespace tally::test
