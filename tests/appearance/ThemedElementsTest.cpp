/*
 * Checks that each themed component gives its graphics the colors of their roles, once when its
 * element starts and again when the controller loads another theme. The fixture creates a
 * controller with "light" as theme 1 and "dark" as theme 2 before any element, and expected colors
 * are written as RoleColor(theme number, role). Graphics start in a grey that no theme has, which
 * shows what was left alone. In code, a component's fields have to be set before StartElement,
 * because an active element is painted there. The later tests cover elements that are hidden,
 * destroyed or without a controller, and the order of repainting.
 */
#include <gtest/gtest.h>

#include "AppearanceTestSupport.h"
#include "appearance/ColorThemeSprite.h"
#include "appearance/HalfThemeToggle.h"
#include "appearance/ThemeButton.h"
#include "appearance/ThemeElement.h"
#include "appearance/ThemeMassElement.h"
#include "appearance/ThemeToggle.h"
#include "appearance/TwoIconsToggle.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

namespace tally::test {
namespace {

// Blue is 0.5 here and 0.25 in every RoleColor, so a graphic that was painted cannot pass for an
// unpainted one.
const Color kAuthored{0.5f, 0.5f, 0.5f, 1.f};

// Records each repaint as "name:theme" in a list that several probes can share. The list has to be
// set before the element starts, because ApplyTheme uses the pointer unchecked.
struct Probe : ThemeBaseElement {
    TALLY_COMPONENT(Probe)
    std::vector<std::string>* order = nullptr;
    std::string name;
    void ApplyTheme(const ColorTheme& theme) override {
        order->push_back(name + ":" + theme.themeName);
    }
};

class ThemedElementsTest : public AppearanceTest {
protected:
    ThemedElementsTest() {
        // Comes before any element, since an element that finds no controller when it starts stays
        // unpainted.
        controller = &AddController({MakeTheme("light", 1), MakeTheme("dark", 2)});
    }
    // An element with an image and a text, both authored grey, not yet created.
    Element& Item(std::string name, Element* parent = nullptr) {
        Element& e = parent ? parent->AddChild(std::move(name)) : screen->AddRoot(std::move(name));
        e.AddComponent<Image>().SetColor(kAuthored);
        e.AddComponent<Text>().SetColor(kAuthored);
        return e;
    }
    // This and the next helper expect an element that has the component, as those from Item() do;
    // they do not check for null.
    static Image& ImageOf(Element& e) { return *e.GetComponent<Image>(); }
    static Text& TextOf(Element& e) { return *e.GetComponent<Text>(); }
    void SwitchToDark() { controller->LoadThemeByName("dark"); }

    ColorThemeController* controller = nullptr;
};

TEST_F(ThemedElementsTest, ThemeElementPaintsOnlyTheGraphicsItIsGivenWithTheirRoles) {
    Element& e = screen->AddRoot("Card");
    Element& hover = Item("Hover", &e);
    Element& title = Item("Title", &e);
    Element& other = Item("Other", &e);
    auto& themed = e.AddComponent<ThemeElement>();
    // Every child has both an image and a text, but one graphic of Hover and one of Title are
    // handed over. The other graphic on the same element has to stay grey.
    themed.itemHover = &ImageOf(hover);
    themed.text = &TextOf(title);
    screen->StartElement(e);
    EXPECT_EQ(ImageOf(hover).GetColor(), RoleColor(1, ColorId::Hover));
    EXPECT_EQ(TextOf(title).GetColor(), RoleColor(1, ColorId::Font));
    EXPECT_EQ(ImageOf(title).GetColor(), kAuthored);
    EXPECT_EQ(TextOf(hover).GetColor(), kAuthored);
    EXPECT_EQ(ImageOf(other).GetColor(), kAuthored);

    SwitchToDark();
    EXPECT_EQ(ImageOf(hover).GetColor(), RoleColor(2, ColorId::Hover));
    EXPECT_EQ(TextOf(title).GetColor(), RoleColor(2, ColorId::Font));
}

TEST_F(ThemedElementsTest, ThemeElementReadsItsGraphicsFromTheScreen) {
    // The graphics are named by paths relative to the card's own element.
    LoadScreen(R"({"name": "Card", "children": [
        {"name": "Back", "components": [{"type": "Image"}]},
        {"name": "Icon", "components": [{"type": "Image"}]},
        {"name": "Title", "components": [{"type": "Text"}]}],
      "components": [{"type": "ThemeElement", "windowBack": "Back", "icon": "Icon", "text": "Title"}]})");
    Element* card = screen->FindByPath("/Card");
    EXPECT_EQ(card->Find("Back")->GetComponent<Image>()->GetColor(),
              RoleColor(1, ColorId::WindowBack));
    EXPECT_EQ(card->Find("Icon")->GetComponent<Image>()->GetColor(), RoleColor(1, ColorId::Icon));
    EXPECT_EQ(card->Find("Title")->GetComponent<Text>()->GetColor(), RoleColor(1, ColorId::Font));
}

TEST_F(ThemedElementsTest, ThemeButtonSetsTheStateColorsByItsFlags) {
    // These values differ from the theme's colors, so the checks below can tell which fields the
    // component leaves as they were authored.
    ColorBlock authored;
    authored.normalColor = {0.1f, 0.2f, 0.3f, 1};
    authored.selectedColor = {0.4f, 0.5f, 0.6f, 1};
    authored.colorMultiplier = 2;
    authored.fadeDuration = 0.3f;
    const Color sel = RoleColor(2, ColorId::Selection), hov = RoleColor(2, ColorId::Hover),
                item = RoleColor(2, ColorId::ItemBack), dis = RoleColor(2, ColorId::Disabled);
    struct Case {
        bool alwaysSelected, onlySelection;
        Color normal, highlighted, pressed;
    };
    // Without flags the button rests in the item color and turns to the hover color.
    // bAlwaysSelected puts the selection color in all three states. bOnlySelectionTheme keeps the
    // authored normal color and themes the other two.
    const Case cases[] = {
        {false, false, item, hov, hov},
        {true, false, sel, sel, sel},
        {false, true, authored.normalColor, sel, sel},
        {true, true, sel, sel, sel},  // bAlwaysSelected wins
    };
    for (const auto& c : cases) {
        Element& e = screen->AddRoot("Button");
        auto& button = e.AddComponent<Button>();
        button.SetColors(authored);
        auto& themed = e.AddComponent<ThemeButton>();
        themed.button = &button;
        themed.bAlwaysSelected = c.alwaysSelected;
        themed.bOnlySelectionTheme = c.onlySelection;
        screen->StartElement(e);
        // From the second case on, dark is current already, so this does nothing and the colors
        // come from the painting at start.
        SwitchToDark();
        for (int round = 0; round < 2; ++round) {  // and again after a round trip of themes
            const ColorBlock& got = button.Colors();
            SCOPED_TRACE(testing::Message()
                         << c.alwaysSelected << c.onlySelection << " round " << round);
            EXPECT_EQ(got.normalColor, c.normal);
            EXPECT_EQ(got.highlightedColor, c.highlighted);
            EXPECT_EQ(got.pressedColor, c.pressed);
            EXPECT_EQ(got.disabledColor, dis);
            EXPECT_EQ(got.selectedColor, authored.selectedColor);
            EXPECT_EQ(got.colorMultiplier, authored.colorMultiplier);
            EXPECT_EQ(got.fadeDuration, authored.fadeDuration);
            // Takes the button through two more repaints before the next round. If the authored
            // normal color were lost in one of them, the third case would fail in round 1.
            controller->LoadThemeByName("light");
            SwitchToDark();
        }
        // Removes the button before the next case adds one under the same name.
        screen->Destroy(e);
        Frame();
    }
}

TEST_F(ThemedElementsTest, ThemeButtonPaintsItsTextAndIcon) {
    Element& e = Item("Button");
    auto& button = e.AddComponent<Button>();
    auto& themed = e.AddComponent<ThemeButton>();
    themed.button = &button;
    // The test above leaves text and icon null, which the component accepts; here both are given.
    themed.text = &TextOf(e);
    themed.icon = &ImageOf(e);
    screen->StartElement(e);
    EXPECT_EQ(TextOf(e).GetColor(), RoleColor(1, ColorId::Font));
    EXPECT_EQ(ImageOf(e).GetColor(), RoleColor(1, ColorId::Icon));
}

// Adds two ways to build a toggle with its parts: in code, or from screen text. Both fill the same
// four pointers, which refer to components owned by the screen.
class ToggleElementsTest : public ThemedElementsTest {
protected:
    // A toggle with a mark, a label and an icon; `half` picks HalfThemeToggle.
    ThemeToggle& AddThemedToggle(bool half, bool withText = true, bool withIcon = true) {
        // The element is left unstarted, so a test can still change colors or fields before
        // calling StartElement.
        Element& e = screen->AddRoot("Toggle");
        Element& markElement = Item("Mark", &e);
        Element& label = Item("Label", &e);
        Element& iconElement = Item("Icon", &e);
        toggle = &e.AddComponent<Toggle>();
        mark = &ImageOf(markElement);
        text = &TextOf(label);
        icon = &ImageOf(iconElement);
        // HalfThemeToggle derives from ThemeToggle, so one reference serves both. Casting it back
        // to HalfThemeToggle is valid only when half was true.
        ThemeToggle& themed =
            half ? e.AddComponent<HalfThemeToggle>() : e.AddComponent<ThemeToggle>();
        themed.toggle = toggle;
        if (withText) themed.text = text;
        if (withIcon) themed.icon = icon;
        return themed;
    }
    // Toggle::Mark() comes from the toggle's own configuration, so toggles with a mark are
    // built from a screen.
    void LoadToggle(const char* type, bool isOn, const char* textColor = "#808080") {
        // The arguments are spliced in between pieces of raw text, so textColor has to be a color
        // without quotes. The default #808080 is 128 / 255 in each channel, which is close to
        // kAuthored but not equal to it.
        std::string json = R"({"name": "Toggle", "children": [
            {"name": "Mark", "components": [{"type": "Image"}]},
            {"name": "Label", "components": [{"type": "Text", "color": ")" +
                           std::string(textColor) + R"("}]},
            {"name": "Icon", "components": [{"type": "Image", "color": "#808080"}]}],
          "components": [{"type": "Toggle", "graphic": "Mark", "isOn": )" +
                           std::string(isOn ? "true" : "false") + R"(},
                         {"type": ")" +
                           type + R"(", "toggle": ".", "text": "Label", "icon": "Icon"}]})";
        LoadScreen(json);
        // Loading has already started the elements, so the parts found here carry their first
        // theme colors.
        Element* e = screen->FindByPath("/Toggle");
        toggle = e->GetComponent<Toggle>();
        mark = e->Find("Mark")->GetComponent<Image>();
        text = e->Find("Label")->GetComponent<Text>();
        icon = e->Find("Icon")->GetComponent<Image>();
    }

    Toggle* toggle = nullptr;
    Image* mark = nullptr;
    Text* text = nullptr;
    Image* icon = nullptr;
};

TEST_F(ToggleElementsTest, ThemeToggleShowsItsTextInTheSelectionFontColorWhileOn) {
    LoadToggle("ThemeToggle", true);
    EXPECT_EQ(mark->GetColor(), RoleColor(1, ColorId::Selection));
    EXPECT_EQ(icon->GetColor(), RoleColor(1, ColorId::Icon));
    EXPECT_EQ(text->GetColor(), RoleColor(1, ColorId::SelectionFont));
    Frame();  // from its first frame the text follows the toggle
    toggle->SetIsOn(false);
    // The text changes with the toggle alone; no theme is loaded here.
    EXPECT_EQ(text->GetColor(), RoleColor(1, ColorId::Font));
    toggle->SetIsOn(true);
    SwitchToDark();
    // A new theme must keep to the toggle's state: while it is on, the text takes the new
    // selection font color and not the plain font color.
    EXPECT_EQ(text->GetColor(), RoleColor(2, ColorId::SelectionFont));
    EXPECT_EQ(mark->GetColor(), RoleColor(2, ColorId::Selection));
}

TEST_F(ToggleElementsTest, ThemeToggleFontColorsAreClearUntilAThemeIsApplied) {
    // The new element finds no controller when it starts, although the fixture's controller still
    // exists on its own root.
    ColorThemeController::ResetInstance();
    auto& themed = AddThemedToggle(false);
    screen->StartElement(*screen->FindByPath("/Toggle"));
    EXPECT_EQ(themed.fontColor, Color::Clear());
    EXPECT_EQ(themed.selectionFontColor, Color::Clear());
    // The clear colors are not painted either; otherwise the text would vanish.
    EXPECT_EQ(text->GetColor(), kAuthored);
}

TEST_F(ToggleElementsTest,
       HalfThemeToggleKeepsTheAuthoredColorWhileOffAndTakesTheIconColorWhileOn) {
    LoadToggle("HalfThemeToggle", false);
    const Color grey{0x80 / 255.f, 0x80 / 255.f, 0x80 / 255.f, 1};
    EXPECT_EQ(text->GetColor(), grey);
    EXPECT_EQ(icon->GetColor(), grey);
    // The mark takes its theme color even while the toggle is off, unlike the text and the icon.
    EXPECT_EQ(mark->GetColor(), RoleColor(1, ColorId::Selection));
    toggle->SetIsOn(true);  // follows the toggle from creation, before any frame
    EXPECT_EQ(text->GetColor(), RoleColor(1, ColorId::Icon));
    EXPECT_EQ(icon->GetColor(), RoleColor(1, ColorId::Icon));
    SwitchToDark();
    // The toggle is still on, so the theme change reaches the text at once.
    EXPECT_EQ(text->GetColor(), RoleColor(2, ColorId::Icon));
    Frame();
    toggle->SetIsOn(false);
    EXPECT_EQ(text->GetColor(), grey);  // no theme changes the off color
    auto* half = screen->FindByPath("/Toggle")->GetComponent<HalfThemeToggle>();
    EXPECT_EQ(half->fontColor, Color::Clear());  // the theme's font colors are not used
}

TEST_F(ToggleElementsTest, HalfThemeToggleWithoutTextOrIconIsBlackWhenOffAndPaintsOnlyTheMark) {
    auto& half = static_cast<HalfThemeToggle&>(AddThemedToggle(true, false, false));
    screen->StartElement(*screen->FindByPath("/Toggle"));
    // With neither a text nor an icon there is nothing to read an off color from, so black stands
    // in. The on color comes from the theme all the same.
    EXPECT_EQ(half.normalFontColor, Color::Black());
    EXPECT_EQ(half.selectedFontColor, RoleColor(1, ColorId::Icon));
    // The label and the icon exist as children but were not assigned, so they keep their grey.
    EXPECT_EQ(text->GetColor(), kAuthored);
    EXPECT_EQ(icon->GetColor(), kAuthored);
}

TEST_F(ToggleElementsTest, HalfThemeToggleTakesItsOffColorFromTheIconWhenThereIsNoText) {
    auto& half = static_cast<HalfThemeToggle&>(AddThemedToggle(true, false, true));
    // Has to come before the start, because the off color is read from the icon at that point.
    icon->SetColor({0.2f, 0.3f, 0.4f, 1});
    screen->StartElement(*screen->FindByPath("/Toggle"));
    EXPECT_EQ(half.normalFontColor, (Color{0.2f, 0.3f, 0.4f, 1}));
}

TEST_F(ToggleElementsTest, AToggleHandlerGoesQuietWhenItsThemedElementIsDestroyedFirst) {
    // The themed components sit on a separate element, so they can be destroyed while the toggle
    // they listen to lives on.
    LoadScreen(R"({"name": "Root", "children": [
        {"name": "Switch", "children": [{"name": "Label", "components": [{"type": "Text"}]}],
         "components": [{"type": "Toggle"}]},
        {"name": "Paint", "components": [{"type": "HalfThemeToggle", "toggle": "../Switch", "text": "../Switch/Label"},
                                          {"type": "ThemeToggle", "toggle": "../Switch", "text": "../Switch/Label"}]}]})");
    // ThemeToggle follows its toggle from the first frame. Without this frame it would have no
    // handler that could misbehave later.
    Frame();
    Text* label = screen->FindByPath("/Root/Switch/Label")->GetComponent<Text>();
    screen->Destroy(*screen->FindByPath("/Root/Paint"));
    Frame();
    // Resets the label after the destruction, so any paint from a leftover handler would show in
    // the last check.
    label->SetColor(kAuthored);
    screen->FindByPath("/Root/Switch")->GetComponent<Toggle>()->SetIsOn(true);
    EXPECT_EQ(label->GetColor(), kAuthored);
}

TEST_F(ThemedElementsTest, ThemeMassElementPaintsEachGroupWithItsRole) {
    // A group takes its role as a number or as a name, and may mix texts and images. Id 12 lies
    // outside the roles 0 to 8.
    LoadScreen(R"({"name": "Panel", "children": [
        {"name": "A", "components": [{"type": "Text"}]},
        {"name": "B", "components": [{"type": "Image"}]},
        {"name": "C", "components": [{"type": "Image"}]},
        {"name": "D", "components": [{"type": "Image", "color": "#ffffff"}]}],
      "components": [{"type": "ThemeMassElement", "elementsGroups": [
        {"id": 1, "graphics": ["A", "B"]},
        {"id": "Warning", "graphics": ["C"]},
        {"id": 12, "graphics": ["D"]}]}]})");
    Element* p = screen->FindByPath("/Panel");
    EXPECT_EQ(p->Find("A")->GetComponent<Text>()->GetColor(), RoleColor(1, ColorId::Font));
    EXPECT_EQ(p->Find("B")->GetComponent<Image>()->GetColor(), RoleColor(1, ColorId::Font));
    EXPECT_EQ(p->Find("C")->GetComponent<Image>()->GetColor(), RoleColor(1, ColorId::Warning));
    // An unknown role paints the clear color, so the white graphic disappears instead of keeping
    // its authored color. The last check shows that no warning goes with it.
    EXPECT_EQ(p->Find("D")->GetComponent<Image>()->GetColor(), Color::Clear());
    SwitchToDark();
    EXPECT_EQ(p->Find("B")->GetComponent<Image>()->GetColor(), RoleColor(2, ColorId::Font));
    EXPECT_TRUE(tp.sink.Lines().empty());
}

TEST_F(ThemedElementsTest, ColorThemeSpriteTintsTheImageOnItsElement) {
    LoadScreen(
        R"({"name": "Logo", "components": [{"type": "Image"}, {"type": "ColorThemeSprite"}]})");
    Image* image = screen->FindByPath("/Logo")->GetComponent<Image>();
    // The component names no graphic: it finds the image on its own element and gives it the
    // selection role.
    EXPECT_EQ(image->GetColor(), RoleColor(1, ColorId::Selection));
    SwitchToDark();
    EXPECT_EQ(image->GetColor(), RoleColor(2, ColorId::Selection));
}

TEST_F(ThemedElementsTest, AHiddenElementRepaintsSoItShowsTheNewThemeWhenShownAgain) {
    Element& e = Item("Hidden");
    e.AddComponent<ThemeElement>().text = &TextOf(e);
    screen->StartElement(e);
    e.SetActive(false);
    // The theme changes while the element is inactive, so showing it must not bring back the color
    // it had when it was hidden.
    SwitchToDark();
    e.SetActive(true);
    EXPECT_EQ(TextOf(e).GetColor(), RoleColor(2, ColorId::Font));
}

TEST_F(ThemedElementsTest, AnElementNeverShownIsPaintedWhenFirstShown) {
    Element& parent = screen->AddRoot("Settings");
    parent.SetActive(false);
    Element& e = Item("Title", &parent);
    e.AddComponent<ThemeElement>().text = &TextOf(e);
    screen->StartElement(parent);
    SwitchToDark();
    // Starting under an inactive parent paints nothing, and the theme change passes the element by
    // as well.
    EXPECT_EQ(TextOf(e).GetColor(), kAuthored);
    parent.SetActive(true);
    // The first showing uses the theme that is current by then, dark, and not the one from the
    // time of the start.
    EXPECT_EQ(TextOf(e).GetColor(), RoleColor(2, ColorId::Font));
}

TEST_F(ThemedElementsTest, ADestroyedElementGetsNoCallAndLeavesTheEvent) {
    Element& e = Item("Gone");
    e.AddComponent<ThemeElement>().text = &TextOf(e);
    screen->StartElement(e);
    // Compared with a count taken beforehand, so the test does not depend on how many other
    // handlers the event has.
    std::size_t subscribed = controller->OnThemeLoad.HandlerCount();
    screen->Destroy(e);
    Frame();
    EXPECT_EQ(controller->OnThemeLoad.HandlerCount(), subscribed - 1);
    SwitchToDark();  // a call into the freed element would be caught by the sanitizers
}

TEST_F(ThemedElementsTest, WithoutAControllerAnElementKeepsItsAuthoredColorsForGood) {
    // Clears the registration, not the controller itself. The object lives on in the screen, which
    // is why the pointer can still be used below.
    ColorThemeController::ResetInstance();
    Element& e = Item("Plain");
    e.AddComponent<ThemeElement>().text = &TextOf(e);
    screen->StartElement(e);
    EXPECT_EQ(TextOf(e).GetColor(), kAuthored);
    // The element looked for a controller when it started and never subscribed, so a later load
    // cannot reach it.
    controller->LoadThemeByName("dark");
    EXPECT_EQ(TextOf(e).GetColor(), kAuthored);
}

TEST_F(ThemedElementsTest, ElementsRepaintInTheOrderTheySubscribed) {
    std::vector<std::string> order;
    // The names run against the alphabet, so the order of subscription can be told from sorting by
    // name.
    for (const char* name : {"b", "a"}) {
        Element& e = screen->AddRoot(name);
        auto& p = e.AddComponent<Probe>();
        p.order = &order;
        p.name = name;
        screen->StartElement(e);
    }
    SwitchToDark();
    // Each probe is painted once at its own start, with light, and then once by the switch, in the
    // order in which they started.
    EXPECT_EQ(order, (std::vector<std::string>{"b:light", "a:light", "b:dark", "a:dark"}));
}

TEST_F(ThemedElementsTest, TwoIconsToggleShowsTheImageOfTheToggleState) {
    LoadScreen(R"({"name": "Mute", "children": [
        {"name": "On", "components": [{"type": "Image"}]},
        {"name": "Off", "components": [{"type": "Image"}]}],
      "components": [
        {"type": "TwoIconsToggle", "toggle": ".", "onImage": "On", "offImage": "Off"},
        {"type": "Toggle", "isOn": true,
         "onValueChanged": [{"target": ".", "call": "TwoIconsToggle.OnValueChangedHandler"}]}]})");
    Element* e = screen->FindByPath("/Mute");
    Image* on = e->Find("On")->GetComponent<Image>();
    Image* off = e->Find("Off")->GetComponent<Image>();
    auto* two = e->GetComponent<TwoIconsToggle>();
    // The first state is right although TwoIconsToggle is listed before the Toggle it reads.
    EXPECT_TRUE(on->Shown());
    EXPECT_FALSE(off->Shown());
    // Acts on the Toggle itself and not just on the images, so both have to change.
    two->SwitchToggle();
    EXPECT_FALSE(e->GetComponent<Toggle>()->IsOn());
    EXPECT_FALSE(on->Shown());
    EXPECT_TRUE(off->Shown());
    // A change while inactive shows when it becomes active again.
    e->SetActive(false);
    // Raises no change event, so the images can catch up only by reading the toggle's state on
    // activation.
    e->GetComponent<Toggle>()->SetIsOnWithoutNotify(true);
    e->SetActive(true);
    EXPECT_TRUE(on->Shown());
    EXPECT_FALSE(off->Shown());
}

}  // namespace
}  // namespace tally::test
