// Every text and icon the shipped screens really paint is readable on what is painted under it,
// in every shipped theme (WCAG 2 AA: 4.5:1 for text, 3:1 for large text and for icons). The
// pairs are not a list written by hand: the test walks the painted tree of every screen of the
// tour the way the UI system paints it, and takes the colors each graphic is drawn with
// (color x state tint x opacity) blended over every fill painted before it at its centre.
// Graphics under a covering overlay, and dimmed (inactive) ones, are left out.
#include <gtest/gtest.h>

#include <cmath>

#include "ScreenTour.h"
#include "appearance/ColorThemeController.h"
#include "support/WcagContrast.h"
#include "ui/Image.h"
#include "ui/Selectable.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

Color Over(Color under, Color c) {
    float a = std::clamp(c.a, 0.f, 1.f);
    return {under.r * (1 - a) + c.r * a, under.g * (1 - a) + c.g * a, under.b * (1 - a) + c.b * a,
            1};
}
std::string Hex(Color c) {
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)),
                  static_cast<int>(std::lround(c.b * 255)));
    return out;
}

struct Painted {
    enum class Kind { Fill, Text, Icon } kind;
    Rect rect;
    Color color;  // as drawn: color x tint, alpha x opacity
    std::string what;
    double minimum = 0;
    bool dimmed = false;
};

class ShippedContrastTest : public ScreenTour {
protected:
    // The graphics of the screen in the order the UI system paints them.
    static std::vector<Painted> PaintOrder(OffscreenApp& o) {
        o.app->Ui().LayoutNow();
        std::vector<Painted> out;
        std::function<void(Element&, float, bool)> walk = [&](Element& e, float opacity,
                                                              bool disabled) {
            if (!e.ActiveSelf() || e.IsDestroyed()) return;
            // A control that cannot be used is exempt, as WCAG exempts inactive components.
            if (auto* s = e.GetComponent<Selectable>(); s && s->IsActiveAndEnabled())
                disabled = disabled || !s->IsInteractable();
            if (auto* group = e.GetComponent<OpacityGroup>(); group && group->IsActiveAndEnabled())
                opacity *= group->Alpha();
            if (opacity <= 0) return;
            const Rect& r = e.WorldRect();
            for (const auto& c : e.Components()) {
                auto* g = dynamic_cast<Graphic*>(c.get());
                if (!g || !g->Shown() || !g->IsActiveAndEnabled() || r.width <= 0) continue;
                Color tint = g->GetTint(), color = g->GetColor();
                Color drawn{color.r * tint.r, color.g * tint.g, color.b * tint.b,
                            color.a * tint.a * opacity};
                Painted p{Painted::Kind::Fill, r, drawn, e.Path(), 0, opacity < 0.99f || disabled};
                if (auto* text = dynamic_cast<Text*>(g)) {
                    if (text->GetText().empty()) continue;
                    const TextStyle& s = text->Style();
                    bool large = s.fontSize >= 24 || (s.bold && s.fontSize >= 18.66f);
                    p.kind = Painted::Kind::Text;
                    p.minimum = large ? 3.0 : 4.5;
                    p.what += " \"" + text->GetText() + "\"";
                } else if (auto* image = dynamic_cast<Image*>(g);
                           image && image->GetSprite().kind == Sprite::Kind::Icon) {
                    p.kind = Painted::Kind::Icon;
                    p.minimum = 3.0;
                    p.what += " (icon)";
                }
                out.push_back(std::move(p));
            }
            for (const auto& child : e.Children()) walk(*child, opacity, disabled);
        };
        for (const auto& root : o.app->GetScreen().Roots()) walk(*root, 1.f, false);
        return out;
    }

    static void Check(OffscreenApp& o, const std::string& where, std::vector<std::string>& low) {
        auto painted = PaintOrder(o);
        for (std::size_t i = 0; i < painted.size(); ++i) {
            const Painted& fg = painted[i];
            if (fg.kind == Painted::Kind::Fill || fg.dimmed || fg.color.a <= 0) continue;
            Vec2 p{fg.rect.x + fg.rect.width / 2, fg.rect.y + fg.rect.height / 2};
            auto covers = [&](const Painted& f) {
                return f.kind == Painted::Kind::Fill && f.rect.x <= p.x && p.x <= f.rect.xMax() &&
                       f.rect.y <= p.y && p.y <= f.rect.yMax();
            };
            bool covered = false;
            for (std::size_t j = i + 1; j < painted.size() && !covered; ++j)
                covered = covers(painted[j]) && painted[j].color.a >= 0.5f;
            if (covered) continue;
            Color under{0, 0, 0, 1};
            for (std::size_t j = 0; j < i; ++j)
                if (covers(painted[j])) under = Over(under, painted[j].color);
            Color drawn = Over(under, fg.color);
            double ratio = WcagContrast(drawn, under);
            if (ratio + 1e-6 < fg.minimum) {
                char figure[16];
                std::snprintf(figure, sizeof figure, "%.2f", ratio);
                low.push_back(where + ": " + fg.what + " " + Hex(drawn) + " on " + Hex(under) +
                              " = " + figure + ":1");
            }
        }
    }
};

TEST_F(ShippedContrastTest, EveryTextAndIconReadsOnItsBackgroundInEveryTheme) {
    auto o = Start("en");
    auto* themes = ColorThemeController::instance();
    ASSERT_NE(themes, nullptr);
    std::vector<std::string> names;
    for (const auto& t : themes->themes())
        if (t) names.push_back(t->themeName);
    ASSERT_GE(names.size(), 4u);

    std::vector<std::string> low;
    auto tour = [&](const std::string& stage) {
        for (const auto& name : names) {
            themes->LoadThemeByName(name);
            o->Frames(3);
            if (stage == "connected") {
                ShowOnly(*o, nullptr);
                o->Frames(3, 0.1);
                Check(*o, name + " connected", low);
                continue;
            }
            for (const auto& state : OfflineStates()) {
                state.show(*o);
                o->Frames(12);  // past every fade
                Check(*o, name + " " + state.name, low);
            }
        }
    };
    tour("offline");
    ASSERT_TRUE(Connect(*o));
    // Live and recording, a muted microphone: the warning color on the cards.
    sim.Act(R"({"request-type":"StartStreaming","message-id":"t1"})");
    sim.Act(R"({"request-type":"StartRecording","message-id":"t2"})");
    sim.Act(R"({"request-type":"SetMute","source":"Mic/Aux","mute":true,"message-id":"t3"})");
    for (int i = 0; i < 20; ++i) {
        o->Frames(1, 0.05);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    tour("connected");

    // The main screen lies under every overlay: name each pair once.
    std::set<std::string> named;
    std::string all;
    for (const auto& line : low) {
        std::string theme = line.substr(0, line.find(' '));
        if (named.insert(theme + line.substr(line.find(": "))).second) all += "\n  " + line;
    }
    EXPECT_TRUE(low.empty()) << named.size() << " pairs are below WCAG AA:" << all;
}

}  // namespace
}  // namespace tally::test
