// Every control a finger taps is big enough to hit: on every screen and dialog, in English and
// Arabic, upright and on its side, each shown button that takes taps is at least 32 x 32 units
// (a dialog squeezed into a phone held sideways once drew 22 unit high buttons). A failure
// names the state, the element and its size.
#include <gtest/gtest.h>

#include "ScreenTour.h"
#include "ui/Selectable.h"

namespace tally::test {
namespace {

constexpr float kSmallest = 32;

class TapTargetsTest : public ScreenTour {};

TEST_F(TapTargetsTest, EveryShownButtonIsAFingerWideAndHigh) {
    std::vector<std::string> small;
    for (const char* locale : {"en", "ar"}) {
        auto o = Start(locale);
        for (auto [w, h] : {std::pair{390, 844}, std::pair{844, 390}}) {
            o->app->Resize(w, h, 1);
            o->Frames(2);
            for (const auto& state : OfflineStates()) {
                state.show(*o);
                o->Frames(3);
                o->app->Ui().LayoutNow();
                std::function<void(Element&)> walk = [&](Element& e) {
                    if (!e.ActiveSelf() || GroupAlpha(e) <= 0) return;
                    auto* control = e.GetComponent<Selectable>();
                    const Rect& r = e.WorldRect();
                    if (control && control->IsActiveAndEnabled() && control->IsInteractable() &&
                        (r.width < kSmallest || r.height < kSmallest))
                        small.push_back(std::string(locale) +
                                        (w < h ? " portrait " : " landscape ") + state.name + ": " +
                                        e.Path() + " " + std::to_string(std::lround(r.width)) +
                                        "x" + std::to_string(std::lround(r.height)));
                    for (const auto& child : e.Children()) walk(*child);
                };
                for (const auto& root : o->app->GetScreen().Roots()) walk(*root);
            }
        }
    }
    std::string all;
    std::set<std::string> named;
    for (const auto& line : small)
        if (named.insert(line).second) all += "\n  " + line;
    EXPECT_TRUE(small.empty()) << named.size() << " buttons too small:" << all;
}

}  // namespace
}  // namespace tally::test
