// The button panel: which layout it builds, how often, and what it reports.
#include "PanelFixture.h"
#include "panel/MicButton.h"

namespace tally::test {
namespace {

using A = ButtonAction;

// Loads the panel screen over a preferences store and checks which buttons a ButtonsPanel creates,
// when it replaces them and what a tap reports. The panel reads the text stored under
// layout.custom when it is enabled, so tests either write that text before Load() or switch the
// grid off and on afterwards. Text that cannot be used gives the twelve default slots and a
// warning. Infos() yields the panel's slots for comparison with an expected list, and the log sink
// supplies the warning counts.
class ButtonsPanelTest : public PanelFixture {};

TEST_F(ButtonsPanelTest, EmptyStoreShowsTheDefaultLayoutInSlotOrder) {
    Load();
    ButtonsPanel& panel = MainPanel();
    EXPECT_EQ(Infos(panel), DefaultSlots());
    ASSERT_EQ(panel.GetElement().ChildCount(), 12u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(panel.GetElement().Child(i), panel.buttons[i]);
    // The second microphone: a MicButton carrying the slot's own pair.
    auto* mic = dynamic_cast<MicButton*>(panel.GetButton(4));
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->GetInfo(), (ButtonInfo{A::Mic, 1}));
    EXPECT_EQ(mic->server, &Server());
    EXPECT_EQ(mic->buttonsPanel, &panel);
    // Twelve slots take positions 0 to 11, so 12 is the first one past the end; both it and a
    // negative position give null.
    EXPECT_EQ(panel.GetButton(12), nullptr);
    EXPECT_EQ(panel.GetButton(-1), nullptr);
    // The streamed message is evaluated only when the check fails, so element 0 is not read while
    // the list of warnings is empty.
    EXPECT_EQ(Warnings(), 0) << tp.sink.Texts(LogLevel::Warning)[0];
}

// The main panel, the customize panel and the editor's default all read the same file.
TEST_F(ButtonsPanelTest, MainAndEditorDefaultsAreTheSameSlots) {
    Load();
    // Both levels are switched on before the customize panel is read, because a panel builds its
    // buttons on being enabled.
    At("/Settings").SetActive(true);
    At("/Settings/Customize").SetActive(true);
    EXPECT_EQ(Infos(CustomizePanel()), DefaultSlots());
    auto* editor = At("/Settings/Customize").GetComponent<CustomizeButtonsScreen>();
    EXPECT_EQ(editor->defaultLayout.Buttons, DefaultSlots());
    EXPECT_EQ(MainPanel().defaultLayout, editor->defaultLayout);
}

TEST_F(ButtonsPanelTest, StoredLayouts) {
    std::string big = R"({"Buttons":[)";
    // Only the first entry goes without a leading comma. Index runs from 0 to 9999, so the last
    // slot can be told from the others.
    for (int i = 0; i < 10000; ++i)
        big += std::string(i ? "," : "") + R"({"Action":5,"Index":)" + std::to_string(i) + "}";
    big += "]}";
    struct Case {
        const char* name;
        std::string text;
        std::vector<ButtonInfo> expected;  // empty: the default layout
        std::size_t count;
        int warnings;
    } cases[] = {
        {"fewer slots",
         R"({"Buttons":[{"Action":1,"Index":0},{"Action":4,"Index":2}]})",
         {{A::Stream, 0}, {A::Mic, 2}},
         2,
         0},
        {"members missing keep defaults",
         R"({"Buttons":[{"Action":4},{"Index":3},{}]})",
         {{A::Mic, 0}, {A::Empty, 3}, {A::Empty, 0}},
         3,
         0},
        {"negative and foreign indexes",
         R"({"Buttons":[{"Action":4,"Index":-1},{"Action":3,"Index":5},{"Action":5,"Index":-2}]})",
         {{A::Mic, -1}, {A::Desktop, 5}, {A::Scene, -2}},
         3,
         0},
        {"empty list", R"({"Buttons":[]})", {}, 0, 0},
        {"absent", "", {}, 12, 0},
        {"not JSON", "{Buttons:", {}, 12, 1},
        {"no Buttons", R"({"buttons":[]})", {}, 12, 1},
        {"a negative action", R"({"Buttons":[{"Action":1},{"Action":-6}]})", {}, 12, 1},
        // A newer version's kind: an empty cell in its place, not the default grid.
        {"an action above the known kinds",
         R"({"Buttons":[{"Action":1},{"Action":99,"Index":2,"Extra":"x"},{"Action":12}]})",
         {{A::Stream, 0}, {A::Empty, 2}, {A::SourceVisibility, 0}},
         3,
         0},
        {"wrong shape", R"({"Buttons":[{"Action":"Stream"}]})", {}, 12, 1},
        {"ten thousand slots", big, {}, 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Warnings are counted per case, so those of the case before must go first.
        tp.sink.Clear();
        // Empty text stands for a missing key. The comparison with the stored text further down
        // still holds, as a missing key reads back as an empty string.
        if (c.text.empty())
            tp.preferences.DeleteKey("layout.custom");
        else
            tp.preferences.SetString("layout.custom", c.text);
        Load();
        Frame();
        ButtonsPanel& panel = MainPanel();
        EXPECT_EQ(panel.buttons.size(), c.count);
        EXPECT_EQ(panel.GetElement().ChildCount(), c.count);
        // An empty expected list skips this comparison; the empty and the ten-thousand-slot
        // layouts are therefore checked by their count.
        if (!c.expected.empty()) {
            EXPECT_EQ(Infos(panel), c.expected);
        }
        // No case stores twelve slots, so a count of 12 marks the ones that fall back to the
        // default.
        if (c.count == 12) {
            EXPECT_EQ(Infos(panel), DefaultSlots());
        }
        EXPECT_EQ(Warnings(), c.warnings);
        if (c.warnings) {
            EXPECT_NE(tp.sink.Texts(LogLevel::Warning)[0].find("layout.custom"), std::string::npos);
        }
        // The stored text stays as it was until the next edit.
        EXPECT_EQ(tp.preferences.GetString("layout.custom"), c.text);
        if (c.count == 10000) {
            EXPECT_EQ(panel.GetButton(9999)->GetInfo(), (ButtonInfo{A::Scene, 9999}));
        }
        // The screen goes before the next case changes the store, so each case is built by its own
        // Load().
        screen.reset();
    }
}

TEST_F(ButtonsPanelTest, PanelWithoutCustomLayoutsShowsItsDefault) {
    // One stored slot against the selection's 25 makes it plain which source each panel used.
    tp.preferences.SetString("layout.custom", R"({"Buttons":[{"Action":1,"Index":0}]})");
    Load();
    At("/Settings").SetActive(true);
    At("/Settings/SelectButton").SetActive(true);
    EXPECT_EQ(MainPanel().buttons.size(), 1u);
    ButtonsPanel& select = SelectPanel();
    EXPECT_FALSE(select.canUseCustomLayout);
    EXPECT_EQ(Infos(select), select.defaultLayout.Buttons);
    EXPECT_EQ(select.buttons.size(), 25u);
}

TEST_F(ButtonsPanelTest, EveryEnablingRebuildsExactlyOneSet) {
    Load();
    Frame();
    Element& grid = MainPanel().GetElement();
    // A copy, because rebuilding replaces the panel's own list.
    std::vector<Element*> first = MainPanel().buttons;
    tp.preferences.SetString("layout.custom",
                             R"({"Buttons":[{"Action":2,"Index":0},{"Action":0,"Index":0}]})");
    // Two off-and-on rounds without a frame between them: a set left over from the first round
    // would make four children instead of two.
    grid.SetActive(false);
    grid.SetActive(true);
    grid.SetActive(false);
    grid.SetActive(true);
    // The old buttons left the tree at once; only the new set is there, before the frame ends.
    EXPECT_EQ(grid.ChildCount(), 2u);
    // The old pointers are dereferenced here, ahead of Frame(), and not again after it.
    for (Element* old : first) EXPECT_TRUE(old->IsDestroyed());
    EXPECT_EQ(Infos(MainPanel()), (std::vector<ButtonInfo>{{A::Record, 0}, {A::Empty, 0}}));
    Frame();
    EXPECT_EQ(grid.ChildCount(), 2u);
    // A direct call must replace the set as well; appending would give four.
    MainPanel().Rebuild();
    EXPECT_EQ(grid.ChildCount(), 2u);
}

TEST_F(ButtonsPanelTest, TappingTheThirdButtonReportsPositionTwo) {
    Load();
    Frame();
    std::vector<int> clicks;
    MainPanel().OnButtonClick.Add([&](int32_t p) { clicks.push_back(p); });
    // The default slot here is a microphone with Index 0, so a reported 2 can only be the position
    // and not the slot's index.
    Tap(*MainPanel().buttons[2]);
    Tap(*MainPanel().buttons[11]);
    EXPECT_EQ(clicks, (std::vector<int>{2, 11}));
}

}  // namespace
}  // namespace tally::test
