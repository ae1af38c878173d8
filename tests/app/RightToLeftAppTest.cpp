// The app in Arabic reads from the right: the strip's settings button stands on the left and
// its texts align right; switching to English in the settings turns everything back at once.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "QtTestApp.h"
#include "ScreenTour.h"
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

// Every screen and dialog in Arabic is the mirror image of its English twin: each element stands
// where the English one's mirror image stands, on a phone upright and on its side and on a
// tablet on its side (the strip and the grid swap sides, the docked health card docks on the
// other side of the grid, a saved computer's buttons stand left of its name, the diagnostics'
// rows read from the right). A failure names the element, the state and both positions.
class MirroredScreensTest : public ScreenTour {
protected:
    // The horizontal middle of every shown element, by path (and place among same-named
    // siblings), in every state and orientation: "<orientation> <state>" -> path -> middle.
    using Middles = std::map<std::string, std::map<std::string, float>>;

    Middles Tour(const std::string& locale) {
        auto o = Start(locale);
        std::vector<State> states = OfflineStates();
        states.insert(states.begin(), State{"main", [](OffscreenApp& a) { ShowOnly(a, nullptr); }});
        Middles out;
        for (auto [w, h] : {std::pair{390, 844}, std::pair{844, 390}, std::pair{1180, 820}}) {
            o->app->Resize(w, h, 1);
            o->Frames(2);
            for (const auto& state : states) {
                state.show(*o);
                o->Frames(3);
                o->app->Ui().LayoutNow();
                auto& middles = out[std::to_string(w) + " " + state.name];
                std::function<void(Element&, const std::string&)> walk =
                    [&](Element& e, const std::string& key) {
                        if (!e.ActiveSelf() || GroupAlpha(e) <= 0) return;
                        const Rect& r = e.WorldRect();
                        middles[key] = r.x + r.width / 2;
                        std::map<std::string, int> seen;
                        for (const auto& child : e.Children()) {
                            int n = seen[child->Name()]++;
                            walk(*child,
                                 key + "/" + child->Name() + (n ? "#" + std::to_string(n) : ""));
                        }
                    };
                for (const auto& root : o->app->GetScreen().Roots())
                    walk(*root, "/" + root->Name());
            }
        }
        return out;
    }
};

TEST_F(MirroredScreensTest, EveryElementInArabicStandsAtItsEnglishTwinsMirrorImage) {
    const Middles en = Tour("en");
    const Middles ar = Tour("ar");
    std::vector<std::string> wrong;
    for (const auto& [where, left] : en) {
        const float width = std::stof(where.substr(0, where.find(' ')));
        const auto& right = ar.at(where);
        for (const auto& [path, x] : left) {
            auto it = right.find(path);
            if (it == right.end()) continue;
            if (std::abs(it->second - (width - x)) > 1.5f)
                wrong.push_back(where + ": " + path + " at " +
                                std::to_string(std::lround(it->second)) + ", English at " +
                                std::to_string(std::lround(x)));
        }
    }
    std::string all;
    for (const auto& line : wrong) all += "\n  " + line;
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " elements not mirrored:" << all;
}

}  // namespace
}  // namespace tally::test
