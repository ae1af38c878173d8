/*
 * Checks which popup a run opens with, from three stored numbers: the session count, info_shown
 * and rated. PopupsRun stands for one start of the app: it takes the stored preferences, loads the
 * popups layer and runs a frame, after which the choice is made and its event delivered. Tests
 * then read active flags and recorded keys, and work the dialogs by direct calls. A sequence of
 * runs is made by handing the preferences of one PopupsRun to the next.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <optional>

#include "engine/FindInterfaces.h"
#include "events/EventManager.h"
#include "events/EventsComponents.h"
#include "events/IEventListener.h"
#include "events/SessionCounter.h"
#include "prompts/InfoPopupDialog.h"
#include "prompts/MarketingPopupsController.h"
#include "prompts/PromptsComponents.h"
#include "prompts/RatePopupDialog.h"
#include "support/TestPlatform.h"
#include "ui/UiSystem.h"

namespace tally::test {
namespace {

// Counts what the bus delivers.
class KeyRecorder : public Component, public IEventListener {
    TALLY_COMPONENT(KeyRecorder)
public:
    void OnEvent(EventData data) override { keys.push_back(data.Key); }
    std::vector<std::string> keys;
};

// The popups layer as the app lays it out: the controller on the PopupsScreen's element, the
// information popup with its three pages, the rating dialog (authored inactive); the bus and
// a listener on a later root.
constexpr const char* kPopups = R"({"roots": [
    {"name": "Popups", "components": [
        {"type": "PopupsScreen"},
        {"type": "MarketingPopupsController", "popupsScreen": ".", "ratePopup": "Rate", "infoPopup": "Info"}],
     "children": [
        {"name": "Info", "active": false,
         "components": [{"type": "InfoPopupDialog", "screen": "..", "step1": "S1", "step2": "S2", "step3": "S3"}],
         "children": [{"name": "S1"}, {"name": "S2", "active": false}, {"name": "S3", "active": false}]},
        {"name": "Rate", "active": false, "components": [{"type": "RatePopupDialog", "screen": ".."}]}]},
    {"name": "Events", "components": [{"type": "EventManager"}, {"type": "KeyRecorder"}]}]})";

struct PopupsRun {
    explicit PopupsRun(const MemoryPreferences& prefs) {
        // The counter has state at class level, which would reach the next run in this process; it
        // is cleared here and again at the end.
        SessionCounter::ResetClassState();
        // Set before the screen is loaded, since the choice at start reads it.
        tp.preferences = prefs;
        RegisterEventsComponents(tp.registry);
        RegisterPromptsComponents(tp.registry);
        tp.registry.Register<KeyRecorder>();
        screen = tp.MakeScreen();
        screen->LoadJson(boost::json::parse(kPopups), "popups.json");
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        loop->RunFrame();
    }
    ~PopupsRun() { SessionCounter::ResetClassState(); }
    bool Active(std::string_view path) const {
        return screen->FindByPath(path)->ActiveInHierarchy();
    }
    // The element's own flag, which can be true under a hidden layer; Active also needs its
    // ancestors active.
    bool ActiveSelf(std::string_view path) const { return screen->FindByPath(path)->ActiveSelf(); }
    MarketingPopupsController& Controller() {
        return *screen->FindByPath("/Popups")->GetComponent<MarketingPopupsController>();
    }
    const std::vector<std::string>& Delivered() {
        return screen->FindByPath("/Events")->GetComponent<KeyRecorder>()->keys;
    }

    TestPlatform tp;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<FrameLoop> loop;
};

// nullopt leaves the key out, which is not the same as storing 0: the cases rely on missing keys
// for a new device.
MemoryPreferences Stored(std::optional<int> sessions, std::optional<int> infoShown,
                         std::optional<int> rated) {
    MemoryPreferences p;
    if (sessions) p.SetInt("SessionsCount", *sessions);
    if (infoShown) p.SetInt("info_shown", *infoShown);
    if (rated) p.SetInt("rated", *rated);
    return p;
}

enum class Shown { Info, Rate, Nothing };

TEST(PopupChoiceTest, ChoiceAtStartFollowsTheRulesInOrder) {
    struct Case {
        const char* what;
        std::optional<int> sessions, infoShown, rated;
        Shown expected;
    };
    // Info comes first, for a count that is missing, 0 or less, or for info_shown other than 1.
    // Next comes Rate, for a count of 3 or more with rated other than 1. Otherwise the layer
    // hides. So {3, missing, 0} gives Info although the rating is due, and {2, 1, 0} gives
    // nothing.
    const Case cases[] = {
        {"first run on a new device", std::nullopt, std::nullopt, std::nullopt, Shown::Info},
        {"first run again after a run under a minute", 0, 1, std::nullopt, Shown::Info},
        {"a negative count is a first run", -2, 1, 0, Shown::Info},
        {"counted runs 1", 1, 1, std::nullopt, Shown::Nothing},
        {"counted runs 2", 2, 1, 0, Shown::Nothing},
        {"counted runs 3", 3, 1, 0, Shown::Rate},
        {"counted runs 9", 9, 1, 0, Shown::Rate},
        {"counted runs 3, rated", 3, 1, 1, Shown::Nothing},
        {"rated counts only as exactly 1", 3, 1, 2, Shown::Rate},
        {"info never shown beats the rating", 3, std::nullopt, 0, Shown::Info},
        {"info_shown 2 counts as not shown", 5, 2, 1, Shown::Info},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PopupsRun run(Stored(c.sessions, c.infoShown, c.rated));
        // The JSON leaves the layer active, so an inactive one means that the choice hid it.
        EXPECT_EQ(run.Active("/Popups"), c.expected != Shown::Nothing);
        EXPECT_EQ(run.ActiveSelf("/Popups/Info"), c.expected == Shown::Info);
        EXPECT_EQ(run.ActiveSelf("/Popups/Rate"), c.expected == Shown::Rate);
        if (c.expected == Shown::Info) {
            EXPECT_TRUE(run.Active("/Popups/Info/S1"));
            EXPECT_FALSE(run.ActiveSelf("/Popups/Info/S2"));
            EXPECT_EQ(run.tp.preferences.GetInt("info_shown"), 1);
        }
        EXPECT_EQ(run.Delivered(), c.expected == Shown::Rate ? std::vector<std::string>{"PopupRate"}
                                                             : std::vector<std::string>{});
        EXPECT_EQ(run.tp.preferences.HasKey("SessionsCount"), c.sessions.has_value())
            << "the choice never writes the session count";
        if (c.sessions) {
            EXPECT_EQ(run.tp.preferences.GetInt("SessionsCount"), *c.sessions);
        }
    }
}

// Runs on one device from its first start: the information popup until a run is counted,
// nothing for counted runs 1 and 2, the rating dialog from 3 on until the user rates.
TEST(PopupChoiceTest, AcrossRunsFromFirstStartToRated) {
    MemoryPreferences prefs;
    struct Step {
        const char* what;
        double seconds;  // how long the run lasts
        bool rateInIt;
        Shown expected;
    };
    // All runs but the first pass the minute and are counted, so the starts from the third on find
    // 1, 2, 3, 4 and 5, and 6 is left at the end.
    const Step steps[] = {
        {"first start, closed after 20 s", 20, false, Shown::Info},
        {"still a first run, lasts a minute", 61, false, Shown::Info},
        {"counted runs 1", 61, false, Shown::Nothing},
        {"counted runs 2", 61, false, Shown::Nothing},
        {"counted runs 3: closed without rating", 61, false, Shown::Rate},
        {"offered again, rated this time", 61, true, Shown::Rate},
        {"rated: nothing any more", 61, false, Shown::Nothing},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        PopupsRun run(prefs);
        EXPECT_EQ(run.Active("/Popups"), s.expected != Shown::Nothing);
        EXPECT_EQ(run.ActiveSelf("/Popups/Info"), s.expected == Shown::Info);
        EXPECT_EQ(run.ActiveSelf("/Popups/Rate"), s.expected == Shown::Rate);
        auto* rate = run.screen->FindByPath("/Popups/Rate")->GetComponent<RatePopupDialog>();
        if (s.expected == Shown::Rate) {
            if (s.rateInIt)
                rate->Rate();
            else
                rate->Close();
            // Rating and closing both hide the layer.
            EXPECT_FALSE(run.Active("/Popups"));
        }
        // The counter lives on a root of its own so that it ticks while the popups are hidden.
        Element& counter = run.screen->AddRoot("Counter");
        counter.AddComponent<SessionCounter>();
        run.screen->StartElement(counter);
        // The clock is set, not advanced: each run goes from 0 in steps of one second, so 20 gives
        // 21 frames and 61 ends one second past the minute.
        for (double t = 0; t <= s.seconds; t += 1.0) {
            run.tp.clock.now = t;
            run.loop->RunFrame();
        }
        // Taken before `run` goes out of scope; this is what the next start finds.
        prefs = run.tp.preferences;
    }
    EXPECT_EQ(prefs.GetInt("SessionsCount"), 6);
    EXPECT_EQ(prefs.GetInt("rated"), 1);
}

TEST(PopupChoiceTest, ShowInfoLaterInARunOpensThePopupOnItsFirstPage) {
    PopupsRun run(Stored(1, 1, 0));
    ASSERT_FALSE(run.Active("/Popups"));
    // A value other than 1, so that the check below can pass only if ShowInfo leads to a write.
    run.tp.preferences.SetInt("info_shown", 7);
    run.Controller().ShowInfo();
    EXPECT_TRUE(run.Active("/Popups/Info/S1"));
    EXPECT_EQ(run.tp.preferences.GetInt("info_shown"), 1);

    auto* info = run.screen->FindByPath("/Popups/Info")->GetComponent<InfoPopupDialog>();
    info->Next();
    info->Next();
    info->Next();  // stays on the last page
    EXPECT_TRUE(run.Active("/Popups/Info/S3"));
    EXPECT_FALSE(run.ActiveSelf("/Popups/Info/S1"));
    info->Back();
    EXPECT_TRUE(run.Active("/Popups/Info/S2"));
    info->Close();
    EXPECT_FALSE(run.Active("/Popups"));
    EXPECT_TRUE(run.ActiveSelf("/Popups/Info")) << "closing hides the layer, not the popup";

    // The popup was left on its second page with its own flag still on, so showing it again has to
    // include a return to the first page.
    run.Controller().ShowInfo();
    EXPECT_TRUE(run.Active("/Popups/Info/S1"));
    EXPECT_FALSE(run.ActiveSelf("/Popups/Info/S2"));
    // The frame gives the bus its chance to deliver; without it an empty list would prove little.
    run.loop->RunFrame();
    EXPECT_TRUE(run.Delivered().empty());
}

TEST(PopupChoiceTest, TheRatingDialogIsOfferedOncePerRun) {
    PopupsRun run(Stored(4, 1, 0));
    ASSERT_TRUE(run.ActiveSelf("/Popups/Rate"));
    run.screen->FindByPath("/Popups/Rate")->GetComponent<RatePopupDialog>()->Close();
    run.Controller().ShowInfo();
    // The closed rating dialog does not stay over the information asked for.
    EXPECT_TRUE(run.ActiveSelf("/Popups/Info"));
    EXPECT_FALSE(run.ActiveSelf("/Popups/Rate"));
    run.screen->FindByPath("/Popups/Info")->GetComponent<InfoPopupDialog>()->Close();
    // Activation makes the controller choose again. The rating was already offered in this run and
    // the information is not due, so nothing is left and the layer hides at once.
    run.screen->FindByPath("/Popups")->SetActive(true);  // shown again without ShowInfo
    EXPECT_FALSE(run.Active("/Popups"));
    EXPECT_FALSE(run.ActiveSelf("/Popups/Rate"));
    run.loop->RunFrame();
    // One key for the whole run: the later activation announced nothing.
    EXPECT_EQ(run.Delivered(), (std::vector<std::string>{"PopupRate"}));
}

TEST(PopupChoiceTest, ShowInfoWhileTheLayerIsVisibleStillShowsTheInformation) {
    // The layer is already active here, so ShowInfo cannot count on an activation to make the
    // switch from Rate to Info.
    PopupsRun run(Stored(3, 1, 0));
    ASSERT_TRUE(run.ActiveSelf("/Popups/Rate"));
    run.Controller().ShowInfo();
    EXPECT_TRUE(run.Active("/Popups/Info/S1"));
    EXPECT_FALSE(run.Active("/Popups/Rate"));
}

}  // namespace
}  // namespace tally::test
