// The layout editor: picking a button for a cell stores the whole layout, and the panels show
// it. Every step is a tap through the toolkit, as a user makes it.
#include "PanelFixture.h"
#include "panel/CustomizeButtonsScreen.h"
#include "panel/MicButton.h"
#include "panel/SceneButton.h"
#include "panel/SelectButtonScreen.h"
#include "panel/SourcePickScreen.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

using A = ButtonAction;

// Positions in the selection screen's layout (layouts/select.json).
constexpr int kSelectStream = 0;
constexpr int kSelectSecondMic = 3;
constexpr int kSelectSecondDesktop = 6;
constexpr int kSelectScene8 = 14;
constexpr int kSelectEmpty = 17;
constexpr int kSelectPause = 18;  // then the other studio kinds, in the order of their numbers
constexpr int kSelectSource = 24;

class LayoutEditorTest : public PanelFixture {
protected:
    void SetUp() override { Load(); }

    void OpenEditor() {
        At("/Settings").SetActive(true);
        Editor().Show();
        Frame(2);  // the grid is sized from the second frame on
    }
    CustomizeButtonsScreen& Editor() {
        return *At("/Settings/Customize").GetComponent<CustomizeButtonsScreen>();
    }
    Element& Selection() { return At("/Settings/SelectButton"); }
    // One edit: tap cell `cell` of the customize grid, then choice `choice` of the selection.
    void Edit(int cell, int choice) {
        Tap(*CustomizePanel().buttons[cell]);
        ASSERT_TRUE(Selection().ActiveSelf());
        Frame(2);
        Tap(*SelectPanel().buttons[choice]);
        EXPECT_FALSE(Selection().ActiveSelf());
    }
    std::vector<ButtonInfo> Stored() {
        auto read = ButtonsLayout::FromJson(tp.preferences.GetString("layout.custom"));
        EXPECT_TRUE(read.layout) << read.error;
        return read.layout ? read.layout->Buttons : std::vector<ButtonInfo>{};
    }
};

TEST_F(LayoutEditorTest, SelectionOffersEveryKind) {
    OpenEditor();
    Tap(*CustomizePanel().buttons[0]);
    ASSERT_TRUE(Selection().ActiveSelf());
    std::vector<ButtonInfo> offered = Infos(SelectPanel());
    std::vector<ButtonInfo> expected = {{A::Stream, 0}, {A::Record, 0}, {A::Mic, 0},
                                        {A::Mic, 1},    {A::Mic, 2},    {A::Desktop, 0},
                                        {A::Desktop, 1}};
    for (int i = 0; i < 10; ++i) expected.push_back({A::Scene, i});
    expected.push_back({A::Empty, 0});
    for (A kind : {A::PauseRecord, A::ReplayBuffer, A::SaveReplay, A::VirtualCam, A::StudioMode,
                   A::Transition, A::SourceVisibility})
        expected.push_back({kind, 0});
    EXPECT_EQ(offered, expected);
    // The editor's offline server makes every kind show something: all ten scenes are lit.
    Frame();
    for (int p = 7; p < 17; ++p) {
        auto* scene = dynamic_cast<SceneButton*>(SelectPanel().GetButton(p));
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->title->GetText(), "Scene " + std::to_string(p - 6));
    }
    auto* mic = dynamic_cast<MicButton*>(SelectPanel().GetButton(kSelectSecondMic));
    EXPECT_EQ(mic->title->GetText(), "Mic 2");
    EXPECT_EQ(dynamic_cast<SceneButton*>(SelectPanel().GetButton(7))->background->GetColor(),
              RoleColor(ColorId::ItemBack));  // no scene looks current in the editor
}

TEST_F(LayoutEditorTest, FirstEditStoresTheWholeDefaultWithOneCellReplaced) {
    OpenEditor();
    Edit(4, kSelectSecondDesktop);
    std::vector<ButtonInfo> expected = DefaultSlots();
    expected[4] = {A::Desktop, 1};
    EXPECT_EQ(Stored(), expected);
    // Exactly the stored form.
    EXPECT_EQ(tp.preferences.GetString("layout.custom").substr(0, 47),
              R"({"Buttons":[{"Action":1,"Index":0},{"Action":2,)");
    // The customize grid shows it at once, in the same frame.
    EXPECT_EQ(Infos(CustomizePanel()), expected);
    EXPECT_EQ(CustomizePanel().GetElement().ChildCount(), 12u);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(LayoutEditorTest, SecondMicrophoneIsStoredAsActionFourIndexOne) {
    OpenEditor();
    Edit(0, kSelectSecondMic);
    EXPECT_EQ(Stored()[0], (ButtonInfo{A::Mic, 1}));
    EXPECT_NE(
        tp.preferences.GetString("layout.custom").find(R"({"Buttons":[{"Action":4,"Index":1},)"),
        std::string::npos);
}

TEST_F(LayoutEditorTest, EditsAccumulateAndTheSameChoiceChangesNothing) {
    OpenEditor();
    Edit(2, kSelectScene8);
    Edit(11, kSelectEmpty);
    std::vector<ButtonInfo> expected = DefaultSlots();
    expected[2] = {A::Scene, 7};
    expected[11] = {A::Empty, 0};
    EXPECT_EQ(Stored(), expected);
    std::string before = tp.preferences.GetString("layout.custom");
    Edit(0, kSelectStream);  // the stream button already stands there
    EXPECT_EQ(tp.preferences.GetString("layout.custom"), before);
    // The empty cell is still a tap target in the editor.
    Edit(11, kSelectSecondMic);
    EXPECT_EQ(Stored()[11], (ButtonInfo{A::Mic, 1}));
}

TEST_F(LayoutEditorTest, MainPanelShowsTheEditWhenEnabledAgainAndANewScreenShowsIt) {
    OpenEditor();
    Edit(6, kSelectSecondMic);
    // Still the old layout while the settings are open.
    EXPECT_EQ(Infos(MainPanel()), DefaultSlots());
    // Closing the settings rebuilds the main panel (the screen binds the settings' hide
    // event to ButtonsPanel.Rebuild; enabling does the same).
    Tap(At("/Settings/Customize/Close"));
    EXPECT_FALSE(At("/Settings/Customize").ActiveSelf());
    At("/Settings").SetActive(false);
    MainPanel().GetElement().SetActive(false);
    MainPanel().GetElement().SetActive(true);
    std::vector<ButtonInfo> expected = DefaultSlots();
    expected[6] = {A::Mic, 1};
    EXPECT_EQ(Infos(MainPanel()), expected);

    // The next run: a new screen over the same store.
    screen.reset();
    Load();
    EXPECT_EQ(Infos(MainPanel()), expected);
}

TEST_F(LayoutEditorTest, LeavingTheSelectionWithoutChoosingKeepsTheCell) {
    OpenEditor();
    Edit(1, kSelectSecondMic);  // leaves a last pick behind in the selection screen
    std::string stored = tp.preferences.GetString("layout.custom");
    Tap(*CustomizePanel().buttons[5]);
    ASSERT_TRUE(Selection().ActiveSelf());
    Frame(2);
    Tap(At("/Settings/SelectButton/Cancel"));
    EXPECT_FALSE(Selection().ActiveSelf());
    EXPECT_EQ(tp.preferences.GetString("layout.custom"), stored);
    // Closing the editor while the selection is open leaves it the same way.
    Tap(*CustomizePanel().buttons[5]);
    Editor().Close();
    EXPECT_FALSE(Selection().ActiveSelf());
    EXPECT_EQ(tp.preferences.GetString("layout.custom"), stored);
}

// The written behaviour of Hide(): the kept callback runs again with the last pick.
TEST_F(LayoutEditorTest, HideCallsTheEditorBackWithTheLastPick) {
    OpenEditor();
    Edit(1, kSelectSecondMic);
    Tap(*CustomizePanel().buttons[5]);
    Selection().GetComponent<SelectButtonScreen>()->Hide();
    EXPECT_EQ(Stored()[5], (ButtonInfo{A::Mic, 1}));
}

TEST_F(LayoutEditorTest, UnreadableStoredLayoutIsRepairedFromTheDefault) {
    tp.preferences.SetString("layout.custom", "{not json");
    screen.reset();
    Load();
    OpenEditor();
    // The customize panel warned once and shows the default.
    EXPECT_EQ(Warnings(), 2);  // the main panel and the customize panel, each at its build
    EXPECT_EQ(Infos(CustomizePanel()), DefaultSlots());
    tp.sink.Clear();
    Edit(3, kSelectStream);
    EXPECT_EQ(Warnings(), 1);  // the edit read the text once more
    std::vector<ButtonInfo> expected = DefaultSlots();
    expected[3] = {A::Stream, 0};
    EXPECT_EQ(Stored(), expected);
    // The configured default itself is untouched.
    EXPECT_EQ(Editor().defaultLayout.Buttons, DefaultSlots());
}

// Each studio kind is offered with its number and lands in the cell it was picked for; the
// editor's taps send nothing to OBS.
TEST_F(LayoutEditorTest, EveryStudioKindIsPickedByTaps) {
    OpenEditor();
    const A kinds[] = {A::PauseRecord, A::ReplayBuffer, A::SaveReplay,
                       A::VirtualCam,  A::StudioMode,   A::Transition};
    std::vector<ButtonInfo> expected = DefaultSlots();
    for (int k = 0; k < 6; ++k) {
        Edit(6 + k, kSelectPause + k);
        expected[static_cast<std::size_t>(6 + k)] = {kinds[k], 0};
    }
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(Infos(CustomizePanel()), expected);
    EXPECT_NE(tp.preferences.GetString("layout.custom").find(R"({"Action":11,"Index":0})"),
              std::string::npos);
    EXPECT_TRUE(Server().sent.empty());
    EXPECT_EQ(Warnings(), 0);
}

// A source-visibility button: the scene from OBS's scene list, then the source from that
// scene's items as OBS reports them, all by taps; nothing is sent to OBS but the question.
TEST_F(LayoutEditorTest, ASourceIsPickedFromTheScenesAndSourcesOBSReports) {
    Server().stats.scenes = std::make_shared<SceneList>(SceneList{"Scene 1", "Scène \"2\""});
    OpenEditor();
    Element& picker = At("/Settings/SourcePick");
    auto& pickPanel = *At("/Settings/SourcePick/Grid").GetComponent<ButtonsPanel>();
    Tap(*CustomizePanel().buttons[5]);
    Frame(2);
    Tap(*SelectPanel().buttons[kSelectSource]);
    ASSERT_TRUE(picker.ActiveSelf());
    EXPECT_TRUE(Selection().ActiveSelf()) << "the pick is not made yet";
    Frame(2);
    ASSERT_EQ(pickPanel.buttons.size(), 2u);
    EXPECT_EQ(pickPanel.GetButton(1)->GetInfo(), (ButtonInfo{A::Scene, 1}));
    EXPECT_EQ(pickPanel.buttons[1]->Find("Title")->GetComponent<Text>()->GetText(), "Scène \"2\"");

    Tap(*pickPanel.buttons[1]);  // the second scene
    EXPECT_EQ(Server().askedItems, (std::vector<std::string>{"Scène \"2\""}));
    EXPECT_EQ(picker.GetComponent<SourcePickScreen>()->Scene(), "Scène \"2\"");
    EXPECT_TRUE(pickPanel.buttons.empty());
    EXPECT_TRUE(At("/Settings/SourcePick/Hint").ActiveSelf()) << "no sources reported yet";

    // OBS's answer arrives: the sources are listed as they are.
    auto items = std::make_shared<SceneItemMap>();
    (*items)["Scène \"2\""] = {{std::string("Camera"), true}, {std::string("Logo"), false}};
    Server().stats.sceneItems = items;
    Frame(3);
    ASSERT_EQ(pickPanel.buttons.size(), 2u);
    EXPECT_FALSE(At("/Settings/SourcePick/Hint").ActiveSelf());
    EXPECT_EQ(pickPanel.buttons[1]->Find("Title")->GetComponent<Text>()->GetText(), "Logo");

    Tap(*pickPanel.buttons[1]);
    EXPECT_FALSE(picker.ActiveSelf());
    EXPECT_FALSE(Selection().ActiveSelf());
    const ButtonInfo logo{A::SourceVisibility, 0, "Scène \"2\"", "Logo"};
    EXPECT_EQ(Stored()[5], logo);
    EXPECT_EQ(CustomizePanel().GetButton(5)->GetInfo(), logo);
    EXPECT_NE(tp.preferences.GetString("layout.custom")
                  .find(R"({"Action":12,"Index":0,"Scene":"Scène \"2\"","Source":"Logo"})"),
              std::string::npos);
    EXPECT_TRUE(Server().sent.empty());
    EXPECT_TRUE(Server().rendered.empty()) << "picking does not show or hide anything";
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(LayoutEditorTest, LeavingTheSourcePickerKeepsTheCellAndWithoutOBSItSaysSo) {
    OpenEditor();
    Tap(*CustomizePanel().buttons[2]);
    Frame(2);
    Tap(*SelectPanel().buttons[kSelectSource]);
    ASSERT_TRUE(At("/Settings/SourcePick").ActiveSelf());
    Frame(2);
    EXPECT_TRUE(At("/Settings/SourcePick/Hint").ActiveSelf()) << "OBS reported no scenes";
    Tap(At("/Settings/SourcePick/Cancel"));
    EXPECT_FALSE(At("/Settings/SourcePick").ActiveSelf());
    EXPECT_TRUE(Selection().ActiveSelf()) << "back to the choice of buttons";
    EXPECT_EQ(tp.preferences.GetString("layout.custom"), "") << "nothing stored";
}

// A newer version's kind shows as an empty cell, and an edit elsewhere writes its slot back
// exactly as it was stored.
TEST_F(LayoutEditorTest, ASlotOfAnUnknownKindIsKeptThroughAnEdit) {
    ButtonsLayout stored;
    stored.Buttons = DefaultSlots();
    std::string text = stored.ToJson();
    const std::string unknown = R"({"Action":99,"Index":1,"Colour":"red","More":{"a":[1,"b"]}})";
    const std::string third = R"({"Action":4,"Index":0})";
    ASSERT_NE(text.find(third), std::string::npos);
    text.replace(text.find(third), third.size(), unknown);
    tp.preferences.SetString("layout.custom", text);
    screen.reset();
    Load();
    OpenEditor();
    EXPECT_EQ(CustomizePanel().GetButton(2)->GetInfo(), (ButtonInfo{A::Empty, 1}));
    EXPECT_EQ(MainPanel().buttons.size(), 12u) << "not the default grid: the stored one";
    Edit(0, kSelectSecondMic);
    const std::string after = tp.preferences.GetString("layout.custom");
    EXPECT_NE(after.find(unknown), std::string::npos) << after;
    EXPECT_EQ(after.find(R"({"Action":1,"Index":0})"), std::string::npos) << "cell 0 was edited";
    EXPECT_EQ(Warnings(), 0);
}

}  // namespace
}  // namespace tally::test
