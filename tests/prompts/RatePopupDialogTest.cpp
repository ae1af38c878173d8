/*
 * Exercises the rating dialog on the shipped popups layer by taps, and on a bare screen for its
 * store prefix; the star scale is tested by itself. The layer tests start from preferences that
 * make a rating due, then read back icon colours, the confirm button's state, which elements are
 * active, the stored keys and the URLs the test platform recorded. Each dialog case builds its own
 * app or platform, so nothing stored or opened in one case reaches the next.
 */
#include <gtest/gtest.h>

#include "prompts/MarketingPopupsController.h"
#include "prompts/PopupsAssetFixture.h"
#include "prompts/RatePopupDialog.h"
#include "prompts/StarsMultiToggle.h"
#include "prompts/StarsScale.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace tally::test {
namespace {

constexpr const char* kStars = "/Popups/Rate/Panel/Stars";
constexpr const char* kRateButton = "/Popups/Rate/Panel/RateButton";
// LitStars compares with ==, so the channels are written as exact fractions (c8 is 200, 3d is 61);
// a rounded 0.784f is not the same float as 200 / 255.f.
const Color kLitIcon = {1.f, 200 / 255.f, 61 / 255.f, 1.f};  // "#ffc83d" in the template

// With these two keys the start-up choice falls on the rating popup, which the first test below
// asserts; the other layer tests rely on it.
MemoryPreferences RatingDue() {
    MemoryPreferences p;
    p.SetInt("SessionsCount", 3);
    p.SetInt("info_shown", 1);
    return p;
}

// One character per star, left to right, with elements numbered from 1: a pick of three reads
// "***..". An icon of any colour but the lit one counts as unlit.
std::string LitStars(const PopupsApp& app) {
    std::string lit;
    for (int i = 1; i <= 5; ++i) {
        auto* icon = app.At(std::string(kStars) + "/Star" + std::to_string(i) + "/Icon")
                         .GetComponent<Image>();
        lit += icon->GetColor() == kLitIcon ? '*' : '.';
    }
    return lit;
}

bool RateEnabled(const PopupsApp& app) {
    return app.At(kRateButton).GetComponent<Button>()->Interactable();
}

TEST(RatePopupDialogTest, TheShippedLayerLoadsCleanlyAndRaisesPopupRateAtStart) {
    PopupsApp app(RatingDue());
    ASSERT_TRUE(app.loaded);
    EXPECT_TRUE(app.tp.sink.Texts(LogLevel::Warning).empty())
        << ::testing::PrintToString(app.tp.sink.Texts(LogLevel::Warning));
    EXPECT_TRUE(app.At("/Popups/Rate").ActiveInHierarchy());
    // Compares the whole list, so a repeated or additional event fails the test just as a missing
    // one does.
    EXPECT_EQ(app.Delivered(), (std::vector<std::string>{"PopupRate"}));
    EXPECT_TRUE(app.tp.sink.Contains("Send event PopupRate"));
}

TEST(RatePopupDialogTest, TappedStarsLightUpToTheOnePicked) {
    PopupsApp app(RatingDue());
    EXPECT_EQ(LitStars(app), ".....");
    EXPECT_FALSE(RateEnabled(app));
    app.Tap(std::string(kStars) + "/Star3");
    EXPECT_EQ(LitStars(app), "***..");
    EXPECT_EQ(app.At(kStars).GetComponent<StarsMultiToggle>()->Value(), 3);
    EXPECT_TRUE(RateEnabled(app));
    // Going down from three to one shows that stars above the new pick go dark again, not only
    // that lower ones light up.
    app.Tap(std::string(kStars) + "/Star1");
    EXPECT_EQ(LitStars(app), "*....");
    app.Tap(std::string(kStars) + "/Star1");
    EXPECT_EQ(LitStars(app), "*....") << "tapping the picked star keeps it";
    app.Tap(std::string(kStars) + "/Star5");
    EXPECT_EQ(LitStars(app), "*****");
}

// (stars tapped before confirming, or 0 for a tap on "Later") -> what is stored and opened.
TEST(RatePopupDialogTest, RateOrLater) {
    struct Case {
        int stars;
        bool later;
        bool rated;
        bool storeOpened;
    };
    // The store opens from four stars up: 4 opens it, 3 only stores the rating. The last row picks
    // four stars and then taps Later, which neither stores nor opens anything.
    const Case cases[] = {
        {5, false, true, true},  {4, false, true, true},  {3, false, true, false},
        {1, false, true, false}, {4, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stars " + std::to_string(c.stars) + (c.later ? ", later" : ", rate"));
        PopupsApp app(RatingDue());
        app.Tap(std::string(kStars) + "/Star" + std::to_string(c.stars));
        app.Tap(c.later ? "/Popups/Rate/Panel/Later" : kRateButton);
        EXPECT_FALSE(app.At("/Popups").ActiveSelf());
        EXPECT_EQ(app.tp.preferences.GetInt("rated", 0), c.rated ? 1 : 0);
        // GetInt falls back to 0, so it cannot tell a stored 0 from no key; HasKey shows that
        // Later writes nothing.
        EXPECT_EQ(app.tp.preferences.HasKey("rated"), c.rated);
        if (c.storeOpened) {
            EXPECT_EQ(app.tp.urls.opened,
                      (std::vector<std::string>{
                          "https://play.google.com/store/apps/details?id=app.tally.remote"}));
        } else {
            EXPECT_TRUE(app.tp.urls.opened.empty());
        }
    }
}

TEST(RatePopupDialogTest, RateWithNoStarPickedStoresRatedAndOpensNothing) {
    PopupsApp app(RatingDue());
    app.Tap(kRateButton);  // disabled: the tap does nothing
    EXPECT_TRUE(app.At("/Popups").ActiveSelf());
    EXPECT_FALSE(app.tp.preferences.HasKey("rated"));
    // Calls the dialog directly, past the disabled button, to reach the branch for zero stars: the
    // rating is stored and the layer closes, but no store page opens.
    app.At("/Popups/Rate").GetComponent<RatePopupDialog>()->Rate();
    EXPECT_EQ(app.tp.preferences.GetInt("rated"), 1);
    EXPECT_FALSE(app.At("/Popups").ActiveSelf());
    EXPECT_TRUE(app.tp.urls.opened.empty());
}

TEST(RatePopupDialogTest, EachShowingStartsWithNoStarPicked) {
    PopupsApp app(RatingDue());
    app.Tap(std::string(kStars) + "/Star4");
    app.Tap("/Popups/Rate/Panel/Later");
    // The how-to control shows the layer again (with the information popup alone); a screen
    // control that then brings the rating dialog back finds its picker cleared.
    app.At("/Popups").GetComponent<MarketingPopupsController>()->ShowInfo();
    // ShowInfo leaves the rating dialog itself inactive, so it is switched on by hand; the
    // assertion then makes sure its parents are active too.
    app.At("/Popups/Rate").SetActive(true);
    ASSERT_TRUE(app.At("/Popups/Rate").ActiveInHierarchy());
    app.loop->RunFrame();
    EXPECT_EQ(LitStars(app), ".....");
    EXPECT_EQ(app.At(kStars).GetComponent<StarsMultiToggle>()->Value(), 0);
    EXPECT_FALSE(RateEnabled(app));
}

TEST(RatePopupDialogTest, TheStorePrefixIsASettingAndMustBeHttps) {
    struct Case {
        const char* prefix;
        const char* url;
        bool warned;
    };
    // The app id is appended to the prefix with nothing between, so a prefix must bring its own
    // ending, as "details/" does. A prefix that is not https is replaced by the default one, with
    // one warning naming the field.
    const Case cases[] = {
        {"https://apps.example.org/details/", "https://apps.example.org/details/app.tally.remote",
         false},
        {"market://details?id=", "https://play.google.com/store/apps/details?id=app.tally.remote",
         true},
        {"javascript:alert(1)//", "https://play.google.com/store/apps/details?id=app.tally.remote",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        TestPlatform tp;
        RegisterPromptsComponents(tp.registry);
        auto screen = tp.MakeScreen();
        boost::json::object rate{{"type", "RatePopupDialog"}, {"storePrefix", c.prefix}};
        boost::json::object root{{"name", "R"}, {"components", boost::json::array{rate}}};
        screen->LoadJson(root, "rate.json");
        auto* dialog = screen->FindByPath("/R")->GetComponent<RatePopupDialog>();
        dialog->DoRealRate();
        EXPECT_EQ(tp.urls.opened, (std::vector<std::string>{c.url}));
        EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "field 'storePrefix'"), c.warned ? 1 : 0);
    }
}

// Values are clamped to 1..5: 0 and -4 light one star, 7 lights five, and the sixth image stays
// dark although it was handed over. The cases share one scale, so the step from 7 to -4 also
// checks that stars are put out.
TEST(StarsScaleTest, LightsTheClampedNumberOfStars) {
    TestPlatform tp;
    auto screen = tp.MakeScreen();
    Element& root = screen->AddRoot("Scale");
    std::vector<Image*> images;
    for (int i = 0; i < 6; ++i) images.push_back(&root.AddChild("Star").AddComponent<Image>());
    auto& scale = root.AddComponent<StarsScale>();
    scale.SetStars(images);
    screen->StartElement(root);
    auto lit = [&] {
        std::string s;
        for (auto* image : images) s += image->GetColor() == Color::White() ? '*' : '.';
        return s;
    };
    const std::pair<int, const char*> cases[] = {{0, "*....."}, {1, "*....."}, {3, "***..."},
                                                 {5, "*****."}, {7, "*****."}, {-4, "*....."}};
    for (auto [value, expected] : cases) {
        scale.SetValue(value);
        EXPECT_EQ(lit(), expected) << "value " << value;
    }
}

}  // namespace
}  // namespace tally::test
