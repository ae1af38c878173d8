// Every text the app ships (its own words, not the names OBS gives) fits where it is shown:
// every screen and dialog, in every locale the main screen lists, on a phone held upright
// (390 x 844) and on its side (844 x 390), and connected on a tablet on its side (1180 x 820),
// where the health card sits beside the grid. A failure names each cut text with its locale, its
// orientation, the screen state and the element.
#include <gtest/gtest.h>

#include "ScreenTour.h"
#include "languages/LocalizationController.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

class ShippedTextsFitTest : public ScreenTour {
protected:
    // Every cut text on the screen as it is now, one line each.
    void CollectCut(OffscreenApp& o, const std::string& where, std::vector<std::string>& cut) {
        o.app->Ui().LayoutNow();
        float height = o.app->Ui().ScreenSize().y;
        std::function<void(Element&)> walk = [&](Element& e) {
            if (!e.ActiveSelf() || GroupAlpha(e) <= 0) return;
            for (const auto& c : e.Components()) {
                auto* text = dynamic_cast<Text*>(c.get());
                if (!text || !text->IsActiveAndEnabled() || !text->Shown() || text->Caret() ||
                    text->GetText().empty() || text->GetColor().a <= 0 ||
                    serverNames.count(text->GetText()))
                    continue;
                const Rect& r = e.WorldRect();
                if (r.width <= 0 || r.height <= 0) continue;
                PaintRect box{r.x, height - r.yMax(), r.width, r.height};
                const float width = o.app->Ui().ScreenSize().x;
                if (box.x < -0.5f || box.y < -0.5f || box.x + box.width > width + 0.5f ||
                    box.y + box.height > height + 0.5f)
                    cut.push_back(where + ": " + e.Path() + " \"" + text->GetText() +
                                  "\" runs off the screen");
                else if (text->Fitted(measure, box).cut)
                    cut.push_back(where + ": " + e.Path() + " \"" + text->GetText() + "\" in " +
                                  std::to_string(static_cast<int>(r.width)) + "x" +
                                  std::to_string(static_cast<int>(r.height)));
            }
            for (const auto& child : e.Children()) walk(*child);
        };
        for (const auto& root : o.app->GetScreen().Roots()) walk(*root);
    }

    MemoryLogSink measureSink{false};
    Log measureLog{measureSink};
    QtPainter measure{measureLog};
};

TEST_F(ShippedTextsFitTest, EveryScreenInEveryLocaleAndOrientationShowsItsTextsWhole) {
    std::vector<std::string> locales;
    {
        auto probe = Start("en");
        auto* controller = LocalizationController::instance();
        ASSERT_NE(controller, nullptr);
        for (const auto& l : controller->localizations())
            if (l) locales.push_back(l->localeName);
    }
    ASSERT_GE(locales.size(), 6u);

    const std::vector<State> states = OfflineStates();

    std::vector<std::string> cut;
    for (const auto& locale : locales) {
        auto o = Start(locale);
        ASSERT_EQ(LocalizationController::instance()->GetCurrentLanguageKeyName(), locale);
        for (auto [w, h] : {std::pair{390, 844}, std::pair{844, 390}}) {
            o->app->Resize(w, h, 1);
            o->Frames(2);
            std::string orientation = w < h ? "portrait" : "landscape";
            for (const auto& state : states) {
                state.show(*o);
                o->Frames(3);
                CollectCut(*o, locale + " " + orientation + " " + state.name, cut);
            }
        }
        ASSERT_TRUE(Connect(*o)) << locale;
        // A tablet on its side too: the health card beside the grid.
        for (auto [w, h] : {std::pair{390, 844}, std::pair{844, 390}, std::pair{1180, 820}}) {
            o->app->Resize(w, h, 1);
            o->Frames(3, 0.1);
            const char* size = w < h ? " portrait" : w < 1000 ? " landscape" : " tablet";
            CollectCut(*o, locale + size + " connected", cut);
        }
    }
    // The main screen lies under every overlay: name each of its cuts once, with the first state.
    std::string all;
    std::set<std::string> named;
    for (const auto& line : cut) {
        std::string what = line.substr(line.find(": ") + 2);
        std::string where = line.substr(0, line.find(' ', line.find(' ') + 1));
        if (named.insert(where + what).second) all += "\n  " + line;
    }
    EXPECT_TRUE(cut.empty()) << named.size() << " texts are cut:" << all;
}

}  // namespace
}  // namespace tally::test
