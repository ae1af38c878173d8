// On phones and tablets held upright the grid sits right under the status strip: no band of
// nothing between them, room for one small line at most, and the block of cells stays whole
// on screen. Wider than tall, the grid keeps the area beside the strip.
#include <gtest/gtest.h>

#include "QtTestApp.h"

namespace tally::test {
namespace {

TEST(PortraitLayoutTest, TheGridStandsRightUnderTheStripOnCommonSizes) {
    for (auto [w, h] : {std::pair{390, 844}, std::pair{360, 780}, std::pair{430, 932},
                        std::pair{820, 1180}, std::pair{844, 390}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        OffscreenApp o;
        o.app->Preferences().SetInt("info_shown", 1);
        ASSERT_TRUE(o.app->LoadScreen());
        o.app->Resize(w, h, 1);
        o.Frames(4);
        o.app->Ui().LayoutNow();
        Screen& s = o.app->GetScreen();
        const Rect& strip = s.FindByPath("/Main/Safe/Status")->WorldRect();
        Element* panel = s.FindByPath("/Main/Safe/Grid/ButtonsPanel");
        ASSERT_TRUE(panel && panel->ChildCount() > 0);
        float top = 0, bottom = 1e9f;  // of the block of cells (y up)
        for (const auto& cell : panel->Children()) {
            top = std::max(top, cell->WorldRect().yMax());
            bottom = std::min(bottom, cell->WorldRect().y);
        }
        EXPECT_GE(bottom, 0.f) << "the block is whole on screen";
        if (w < h) {
            float gap = strip.y - top;
            EXPECT_GE(gap, 8.f);
            EXPECT_LE(gap, 36.f) << "a band between the strip and the grid";
        } else {
            EXPECT_LE(panel->Children().front()->WorldRect().x, strip.xMax() + 36);
        }
    }
}

}  // namespace
}  // namespace tally::test
