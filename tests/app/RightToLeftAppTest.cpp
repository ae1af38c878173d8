// The app in Arabic reads from the right: the strip's settings button stands on the left and
// its texts align right; switching to English in the settings turns everything back at once.
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "languages/LocalizationController.h"
#include "ui/LayoutDirection.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

TEST(RightToLeftAppTest, ArabicMirrorsTheStripAndEnglishTurnsItBack) {
    OffscreenApp o;
    o.app->Preferences().SetString("locale", "ar");
    ASSERT_TRUE(o.app->LoadScreen());
    o.Frames(3);
    Screen& s = o.app->GetScreen();
    auto gearX = [&] {
        o.app->Ui().LayoutNow();
        const Rect& r = s.FindByPath("/Main/Safe/Status/Settings")->WorldRect();
        return r.x + r.width / 2;
    };
    const float width = o.app->Ui().ScreenSize().x;
    EXPECT_TRUE(LayoutDirection::RightToLeft());
    EXPECT_LT(gearX(), width / 2);
    EXPECT_EQ(s.FindByPath("/Main/Safe/Status/ConnText")->GetComponent<Text>()->GetText(),
              "غير متصل");

    LocalizationController::instance()->LoadLocalization("en");
    o.Frames(2);
    EXPECT_FALSE(LayoutDirection::RightToLeft());
    EXPECT_GT(gearX(), width / 2);
    EXPECT_EQ(s.FindByPath("/Main/Safe/Status/ConnText")->GetComponent<Text>()->GetText(),
              "Not connected");
}

TEST(RightToLeftAppTest, TheDirectionEndsWithTheApp) {
    {
        OffscreenApp o;
        o.app->Preferences().SetString("locale", "ar");
        ASSERT_TRUE(o.app->LoadScreen());
        o.Frames(1);
        EXPECT_TRUE(LayoutDirection::RightToLeft());
    }
    EXPECT_FALSE(LayoutDirection::RightToLeft());
}

}  // namespace
}  // namespace tally::test
