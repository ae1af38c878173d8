// Every text the app ships (its own words, not the names OBS gives) fits where it is shown:
// every screen and dialog, in every locale the main screen lists, on a phone held upright
// (390 x 844) and on its side (844 x 390). A failure names each cut text with its locale, its
// orientation, the screen state and the element.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "ObsSimServer.h"
#include "QtTestApp.h"
#include "languages/LocalizationController.h"
#include "link/ServerCommunication.h"
#include "prompts/InfoPopupDialog.h"
#include "prompts/MarketingPopupsController.h"
#include "prompts/RatePopupDialog.h"
#include "screens/ErrorPopup.h"
#include "ui/OpacityGroup.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

// The overlays over the main screen; each state below shows at most one of them.
const char* const kOverlays[] = {"/Connect",
                                 "/Error",
                                 "/HowTo",
                                 "/Settings",
                                 "/Diagnostics",
                                 "/Editor/Customize",
                                 "/Editor/SelectButton",
                                 "/Popups"};

// A typical address typed at home: longer than the loopback address the test connects to.
constexpr const char* kTypedAddress = "192.168.178.100";

class ShippedTextsFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim.Start();
        for (const auto& scene : sim.State().scenes) serverNames.insert(scene);
        for (const auto& [key, name] : sim.State().specialSources) serverNames.insert(name);
    }

    std::unique_ptr<OffscreenApp> Start(const std::string& locale) {
        auto o = std::make_unique<OffscreenApp>();
        o->app->Preferences().SetString("locale", locale);
        o->app->Preferences().SetInt("info_shown", 1);
        o->app->Preferences().SetInt("rated", 1);
        EXPECT_TRUE(o->app->LoadScreen());
        o->Frames(2);
        return o;
    }

    Element* At(OffscreenApp& o, const std::string& path) {
        return o.app->GetScreen().FindByPath(path);
    }
    template <typename T>
    T* Get(OffscreenApp& o, const std::string& path) {
        Element* e = At(o, path);
        return e ? e->GetComponent<T>() : nullptr;
    }
    void ShowOnly(OffscreenApp& o, const char* overlay) {
        for (const char* path : kOverlays)
            if (Element* e = At(o, path)) e->SetActive(overlay && std::string(path) == overlay);
    }

    // The popups' layer through its controller (the layer closes itself when nothing is due).
    void ShowInfo(OffscreenApp& o, int step) {
        ShowOnly(o, nullptr);
        if (auto* c = Get<MarketingPopupsController>(o, "/Popups")) c->ShowInfo();
        if (auto* info = Get<InfoPopupDialog>(o, "/Popups/Info")) info->ShowStep(step);
    }
    void ShowRate(OffscreenApp& o) {
        ShowInfo(o, 1);
        if (Element* info = At(o, "/Popups/Info")) info->SetActive(false);
        if (Element* rate = At(o, "/Popups/Rate")) rate->SetActive(true);
    }

    bool Connect(OffscreenApp& o) {
        auto* session = Get<ServerCommunication>(o, "/Main/ServerCommunication");
        if (!session) return false;
        session->hostIP = "127.0.0.1";
        session->port = sim.Port();
        session->ConnectToServer();
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!session->IsConnected() && std::chrono::steady_clock::now() < end) {
            o.Frames(1, 0.01);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!session->IsConnected()) return false;
        for (int i = 0; i < 40; ++i) {  // the polls' replies, and the strip's next tick
            o.Frames(1, 0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        session->hostIP = kTypedAddress;
        o.Frames(8, 0.1);
        return true;
    }

    static float GroupAlpha(const Element& e) {
        float alpha = 1;
        for (const Element* at = &e; at; at = at->Parent())
            if (auto* group = at->GetComponent<OpacityGroup>();
                group && group->IsActiveAndEnabled())
                alpha *= group->Alpha();
        return alpha;
    }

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
                if (text->Fitted(measure, box).cut)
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
    obssim::ObsSimServer sim{[] {
        obssim::SimOptions options;
        options.port = 0;
        return options;
    }()};
    std::set<std::string> serverNames;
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

    struct State {
        const char* name;
        std::function<void(OffscreenApp&)> show;
    };
    const std::vector<State> states = {
        {"connect", [&](OffscreenApp& o) { ShowOnly(o, "/Connect"); }},
        {"howto", [&](OffscreenApp& o) { ShowOnly(o, "/HowTo"); }},
        {"settings", [&](OffscreenApp& o) { ShowOnly(o, "/Settings"); }},
        {"customize", [&](OffscreenApp& o) { ShowOnly(o, "/Editor/Customize"); }},
        {"select", [&](OffscreenApp& o) { ShowOnly(o, "/Editor/SelectButton"); }},
        {"diagnostics", [&](OffscreenApp& o) { ShowOnly(o, "/Diagnostics"); }},
        {"error",
         [&](OffscreenApp& o) {
             ShowOnly(o, nullptr);
             if (auto* e = Get<ErrorPopup>(o, "/Error/Dialog"))
                 e->ShowFor(ConnectionFailure::Other);
         }},
        {"error-password-refused",
         [&](OffscreenApp& o) {
             ShowOnly(o, nullptr);
             if (auto* e = Get<ErrorPopup>(o, "/Error/Dialog"))
                 e->ShowFor(ConnectionFailure::PasswordRefused);
         }},
        {"error-password-needed",
         [&](OffscreenApp& o) {
             ShowOnly(o, nullptr);
             if (auto* e = Get<ErrorPopup>(o, "/Error/Dialog"))
                 e->ShowFor(ConnectionFailure::PasswordNeeded);
         }},
        {"info-1", [&](OffscreenApp& o) { ShowInfo(o, 1); }},
        {"info-2", [&](OffscreenApp& o) { ShowInfo(o, 2); }},
        {"info-3", [&](OffscreenApp& o) { ShowInfo(o, 3); }},
        {"rate", [&](OffscreenApp& o) { ShowRate(o); }},
    };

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
        ShowOnly(*o, nullptr);
        ASSERT_TRUE(Connect(*o)) << locale;
        for (auto [w, h] : {std::pair{390, 844}, std::pair{844, 390}}) {
            o->app->Resize(w, h, 1);
            o->Frames(3, 0.1);
            CollectCut(*o, locale + (w < h ? " portrait" : " landscape") + " connected", cut);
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
