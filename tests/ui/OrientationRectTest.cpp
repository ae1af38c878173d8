/*
 * Loads one element with a portrait rect and a landscape alternative, then turns the fake display
 * to landscape and back, running a single frame after each change before checking the rect.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/TestPlatform.h"
#include "ui/OrientationRect.h"
#include "ui/UiSystem.h"

namespace tally {
namespace {

TEST(OrientationRectTest, TheElementTakesItsLandscapeRectWhileTheScreenIsWiderThanTall) {
    test::TestPlatform tp;
    RegisterUiComponents(tp.registry);
    auto screen = tp.MakeScreen();
    ASSERT_TRUE(screen->LoadJson(boost::json::parse(R"({"roots": [{"name": "Strip",
        "rect": {"anchors": [0, 1, 1, 1], "insets": [12, -130, 12, 12]},
        "components": [{"type": "OrientationRect",
                        "landscape": {"anchors": [0, 0, 0, 1], "insets": [12, 12, -300, 12]}}]}]})"),
                                 "o.json"));
    FrameLoop loop(*screen, tp.dispatcher, tp.preferences);
    Element& strip = *screen->FindByPath("/Strip");
    // A copy rather than a reference, so the frames below leave it as the baseline for the last
    // check.
    RectTransform portrait = strip.Transform();
    EXPECT_EQ(portrait.anchorMin, (Vec2{0, 1}));

    tp.display.width = 844;
    tp.display.height = 390;
    loop.RunFrame();
    EXPECT_EQ(strip.Transform().anchorMax, (Vec2{0, 1}));
    // Insets count inward, so the right one, -300, gives +300 here and the top one, 12, gives -12.
    EXPECT_EQ(strip.Transform().offsetMax, (Vec2{300, -12}));

    tp.display.width = 390;
    tp.display.height = 844;
    loop.RunFrame();
    EXPECT_EQ(strip.Transform(), portrait);
}

}  // namespace
}  // namespace tally
