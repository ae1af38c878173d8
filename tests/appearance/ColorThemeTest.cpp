/*
 * Checks theme records by themselves, with no controller or screen: finding a color by role
 * number, turning role names into numbers and reading a theme from JSON. The reading tests start
 * from one valid document and change a fresh copy of it, so a rejected document differs from the
 * accepted one in a single field.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "AppearanceTestSupport.h"
#include "appearance/ColorTheme.h"

namespace tally::test {
namespace {

TEST(ColorThemeTest, GetColorByIdFollowsTheRoleNumbersNotTheFieldOrder) {
    // Each role gets its own green value, role / 16, so two mixed-up roles cannot compare equal.
    auto theme = MakeTheme("t", 3);
    EXPECT_EQ(theme->GetColorById(ColorId::Font), theme->fontColor);
    EXPECT_EQ(theme->GetColorById(static_cast<ColorId>(1)), theme->fontColor);
    EXPECT_EQ(theme->GetColorById(static_cast<ColorId>(2)), theme->itemBackColor);
    EXPECT_EQ(theme->GetColorById(ColorId::SelectionFont), theme->selectionFontColor);
    // Roles run from 0 to 8, which makes 9 the first number past the end. Such a number can come
    // from a screen, and it gives the clear color instead of an error.
    for (int outside : {9, -1, 1000})
        EXPECT_EQ(theme->GetColorById(static_cast<ColorId>(outside)), Color::Clear()) << outside;
}

TEST(ColorThemeTest, RoleNamesMapToTheirNumbers) {
    EXPECT_EQ(ColorIdFromName("WindowBack"), ColorId::WindowBack);
    EXPECT_EQ(ColorIdFromName("SelectionFont"), ColorId::SelectionFont);
    // An unknown name gives no value rather than some default role.
    EXPECT_EQ(ColorIdFromName("font"), std::nullopt);
}

// Mixes the accepted notations: hex with six or eight digits, and arrays of three or four
// fractions. It has no recordName, so the file name has to supply one.
constexpr const char* kGoodTheme = R"({
    "themeName": "sea", "windowBackColor": "#000000", "itemBackColor": "#102030",
    "fontColor": [1, 1, 1], "iconColor": [0, 0.5, 1, 0.5], "selectionColor": "#ff000080",
    "hoverColor": "#111111", "disabledColor": "#222222", "warningColor": "#333333",
    "selectionFontColor": "#444444"})";

TEST(ColorThemeTest, ReadsHexAndFractionColorsAndTakesTheRecordNameFromTheFile) {
    MemoryLogSink sink;
    Log log(sink);
    auto theme = ColorTheme::FromJson(boost::json::parse(kGoodTheme), "themes/ocean.json", log);
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->themeName, "sea");
    EXPECT_EQ(theme->recordName, "ocean");
    // Each hex pair is divided by 255, so 0x10 becomes 16 / 255, and alpha is 1 when it is left
    // out. With eight digits the last pair is alpha: 0x80 gives 128 / 255.
    EXPECT_EQ(theme->itemBackColor, (Color{0x10 / 255.f, 0x20 / 255.f, 0x30 / 255.f, 1}));
    EXPECT_EQ(theme->fontColor, (Color{1, 1, 1, 1}));
    EXPECT_EQ(theme->iconColor, (Color{0, 0.5f, 1, 0.5f}));
    EXPECT_EQ(theme->selectionColor, (Color{1, 0, 0, 0x80 / 255.f}));
    EXPECT_TRUE(sink.Lines().empty());

    // A recordName in the document wins over the one taken from the path.
    auto named = boost::json::parse(kGoodTheme);
    named.as_object()["recordName"] = "night";
    EXPECT_EQ(ColorTheme::FromJson(named, "themes/ocean.json", log)->recordName, "night");
}

TEST(ColorThemeTest, ABadFieldRejectsTheWholeThemeWithAWarningNamingFileAndField) {
    struct Case {
        const char* field;
        boost::json::value value;  // null: remove the field
        const char* problem;
    };
    const Case cases[] = {
        {"fontColor", nullptr, "missing"},
        {"themeName", nullptr, "missing"},
        {"themeName", 5, "expected a text"},
        {"hoverColor", boost::json::array{0, 1.5, 0}, "out of range"},
        {"hoverColor", boost::json::array{0, -0.1, 0}, "out of range"},
        {"warningColor", "#12345", "expected"},
        {"warningColor", "#gg0000", "expected"},
        {"iconColor", boost::json::array{0, 0}, "expected a color"},
        {"iconColor", boost::json::array{0, "1", 0}, "expected numbers"},
    };
    for (const auto& c : cases) {
        // A new sink and a newly parsed document for each case keep warnings and changes from
        // piling up, so a count of 1 belongs to this case alone.
        MemoryLogSink sink;
        Log log(sink);
        auto json = boost::json::parse(kGoodTheme);
        if (c.value.is_null())
            json.as_object().erase(c.field);
        else
            json.as_object()[c.field] = c.value;
        EXPECT_EQ(ColorTheme::FromJson(json, "themes/x.json", log), nullptr) << c.field;
        std::string expected = std::string("themes/x.json: field '") + c.field + "'";
        EXPECT_EQ(sink.Count(LogLevel::Warning, expected), 1) << c.field;
        EXPECT_EQ(sink.Count(LogLevel::Warning, c.problem), 1) << c.field;
    }
}

}  // namespace
}  // namespace tally::test
