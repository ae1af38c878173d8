/*
 * Walks through the information popup's three pages by taps on the buttons' paths, reading after
 * each move which page is up; Done has to hide the whole layer, with no event on the bus.
 */
#include <gtest/gtest.h>

#include "prompts/InfoPopupDialog.h"
#include "prompts/PopupsAssetFixture.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

// A first run on a new device, driven by taps on the shipped information popup.
TEST(InfoPopupDialogTest, NextAndBackMoveBetweenThePagesAndDoneClosesTheLayer) {
    PopupsApp app{MemoryPreferences{}};
    ASSERT_TRUE(app.loaded);
    EXPECT_TRUE(app.tp.sink.Texts(LogLevel::Warning).empty())
        << ::testing::PrintToString(app.tp.sink.Texts(LogLevel::Warning));
    // Gives the first active step from 1 to 3, or 0 when none is. ActiveInHierarchy needs the
    // parents active too, so a closed layer would give 0.
    auto page = [&] {
        for (int i = 1; i <= 3; ++i)
            if (app.At("/Popups/Info/Panel/Step" + std::to_string(i)).ActiveInHierarchy()) return i;
        return 0;
    };
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(app.tp.preferences.GetInt("info_shown"), 1);
    EXPECT_NE(app.At("/Popups/Info/Panel/Step1/Title").GetComponent<Text>()->GetText(),
              "info.page1.title")
        << "the page shows its translation";

    app.Tap("/Popups/Info/Panel/Step1/Next");
    EXPECT_EQ(page(), 2);
    app.Tap("/Popups/Info/Panel/Step2/Back");
    EXPECT_EQ(page(), 1);
    app.Tap("/Popups/Info/Panel/Step1/Next");
    app.Tap("/Popups/Info/Panel/Step2/Next");
    EXPECT_EQ(page(), 3);
    app.Tap("/Popups/Info/Panel/Step3/Done");
    EXPECT_FALSE(app.At("/Popups").ActiveSelf());
    EXPECT_TRUE(app.Delivered().empty());
}

}  // namespace
}  // namespace tally::test
