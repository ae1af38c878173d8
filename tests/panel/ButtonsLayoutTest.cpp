// The stored layout's text form: what the editor writes and what the panel reads back.
#include <gtest/gtest.h>

#include "panel/ButtonsLayout.h"
#include "support/TestPlatform.h"

namespace tally {
namespace {

ButtonsLayout Layout(std::initializer_list<ButtonInfo> slots) {
    return ButtonsLayout{slots};
}

TEST(ButtonsLayoutTest, WritesCompactJsonWithActionsAsNumbersInMemberOrder) {
    ButtonsLayout layout =
        Layout({{ButtonAction::Stream, 0}, {ButtonAction::Record, 0}, {ButtonAction::Mic, 0}});
    // Compared as exact text, so a space or a change in member order fails here. The numbers are
    // the stored form of the actions: renumbering one would change the meaning of layouts already
    // saved.
    EXPECT_EQ(
        layout.ToJson(),
        R"({"Buttons":[{"Action":1,"Index":0},{"Action":2,"Index":0},{"Action":4,"Index":0}]})");
    // The member is written even with no slots, because FromJson refuses an object without
    // "Buttons".
    EXPECT_EQ(ButtonsLayout{}.ToJson(), R"({"Buttons":[]})");
}

TEST(ButtonsLayoutTest, ReadsBackWhatItWrites) {
    // The empty slot sits between others and has to keep its place, and the negative index has to
    // come back with its sign.
    ButtonsLayout layout = Layout({{ButtonAction::Scene, 7},
                                   {ButtonAction::Desktop, 1},
                                   {ButtonAction::Empty, 0},
                                   {ButtonAction::Mic, -3}});
    auto read = ButtonsLayout::FromJson(layout.ToJson());
    ASSERT_TRUE(read.layout) << read.error;
    EXPECT_EQ(*read.layout, layout);
}

// A missing "Action" reads as Empty and a missing "Index" as 0. Members may come in any order,
// extra ones are ignored, and 3.0 or 1e0 pass as whole numbers because their value is whole.
TEST(ButtonsLayoutTest, ReadsLenientlyMembersMissingKeepDefaults) {
    struct Case {
        const char* text;
        std::vector<ButtonInfo> expected;
    } cases[] = {
        {R"({"Buttons":[{"Action":4}]})", {{ButtonAction::Mic, 0}}},
        {R"({"Buttons":[{"Index":3}]})", {{ButtonAction::Empty, 3}}},
        {R"({"Buttons":[{}]})", {{ButtonAction::Empty, 0}}},
        {R"({"Buttons":[{"Index":2,"Action":5,"Extra":"x"}],"Other":1})",
         {{ButtonAction::Scene, 2}}},
        {R"({"Buttons":[{"Action":3.0,"Index":1e0}]})", {{ButtonAction::Desktop, 1}}},
        {R"({"Buttons":[]})", {}},
        {R"(  {"Buttons" : [ {"Action" : 2 , "Index" : -1} ] }  )", {{ButtonAction::Record, -1}}},
    };
    for (const Case& c : cases) {
        auto read = ButtonsLayout::FromJson(std::string_view(c.text));
        // Stops the test before the layout is dereferenced, and names the text that failed.
        ASSERT_TRUE(read.layout) << c.text << ": " << read.error;
        EXPECT_EQ(read.layout->Buttons, c.expected) << c.text;
    }
}

// One bad slot makes the whole text unreadable, and the reason names it counting from 0: in the
// case with actions 1 and -6 it is slot 1. Member names are case-sensitive, so "buttons" does not
// count. The index 4294967296 is 2^32, just past what 32 bits can hold.
TEST(ButtonsLayoutTest, TextOfTheWrongShapeCannotBeReadAndSaysWhy) {
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"not json", "not JSON"},
        {R"({"Buttons":[{"Action":1})", "not JSON"},
        {"[1,2]", "expected a JSON object"},
        {"\"Buttons\"", "expected a JSON object"},
        {R"({"buttons":[]})", "no \"Buttons\" member"},
        {R"({"Buttons":{"Action":1}})", "\"Buttons\" is not an array"},
        {R"({"Buttons":[1]})", "slot 0: not an object"},
        {R"({"Buttons":[{"Action":1},{"Action":-6}]})", "slot 1: \"Action\" -6 is not an action"},
        {R"({"Buttons":[{"Action":12,"Scene":1}]})", "slot 0: \"Scene\" is not a text"},
        {R"({"Buttons":[{"Action":12,"Source":null}]})", "slot 0: \"Source\" is not a text"},
        {R"({"Buttons":[{"Action":-1}]})", "slot 0: \"Action\" -1 is not an action"},
        {R"({"Buttons":[{"Action":"1"}]})", "slot 0: \"Action\" is not a whole number"},
        {R"({"Buttons":[{"Action":1.5}]})", "slot 0: \"Action\" is not a whole number"},
        {R"({"Buttons":[{"Index":null}]})", "slot 0: \"Index\" is not a whole 32-bit number"},
        {R"({"Buttons":[{"Index":4294967296}]})", "slot 0: \"Index\" is not a whole 32-bit number"},
    };
    for (const Case& c : cases) {
        auto read = ButtonsLayout::FromJson(std::string_view(c.text));
        EXPECT_FALSE(read.layout) << c.text;
        // Looks for the reason inside the message, so FromJson may put more words around it.
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.text << " -> " << read.error;
    }
}

TEST(ButtonsLayoutTest, LoadStoredWarnsOnceForUnreadableTextAndLeavesItStored) {
    test::TestPlatform tp;
    EXPECT_FALSE(ButtonsLayout::LoadStored(tp.preferences, tp.log));
    tp.preferences.SetString("layout.custom", "");
    EXPECT_FALSE(ButtonsLayout::LoadStored(tp.preferences, tp.log));
    // Nothing has been logged up to here, so the single warning counted below belongs to the
    // unreadable text alone.
    EXPECT_TRUE(tp.sink.Texts(LogLevel::Warning).empty());

    tp.preferences.SetString("layout.custom", R"({"Buttons":[{"Action":-9}]})");
    EXPECT_FALSE(ButtonsLayout::LoadStored(tp.preferences, tp.log));
    ASSERT_EQ(tp.sink.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_NE(tp.sink.Texts(LogLevel::Warning)[0].find("\"Action\" -9 is not an action"),
              std::string::npos);
    // A failed load must not clear or rewrite the preference; the text stays as it was.
    EXPECT_EQ(tp.preferences.GetString("layout.custom"), R"({"Buttons":[{"Action":-9}]})");

    // A readable text stored afterwards loads normally, so the earlier failure has no lasting
    // effect.
    tp.preferences.SetString("layout.custom", R"({"Buttons":[{"Action":2,"Index":0}]})");
    auto stored = ButtonsLayout::LoadStored(tp.preferences, tp.log);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Buttons, (std::vector<ButtonInfo>{{ButtonAction::Record, 0}}));
}

// The studio controls' kinds keep their numbers, a source-visibility slot carries its scene and
// source, and a slot of a kind this version does not know comes back exactly as it was stored.
TEST(ButtonsLayoutTest, NewAndUnknownKindsRoundTrip) {
    // The pieces join into one text of nine slots. Kind 40 has a number as its "Scene", which
    // would be refused for kind 12 but is kept here unchecked. The last slot has its members in
    // reverse order and a "Scene" that its kind does not use.
    const std::string stored =
        R"({"Buttons":[{"Action":6,"Index":0},{"Action":7,"Index":0},{"Action":8,"Index":0},)"
        R"({"Action":9,"Index":0},{"Action":10,"Index":0},{"Action":11,"Index":0},)"
        R"({"Action":12,"Index":0,"Scene":"Scène \"1\"","Source":"Caméra"},)"
        R"({"Action":40,"Index":3,"Colour":"red","Scene":7,"Nested":{"a":[1,2]}},)"
        R"({"Index":2,"Action":1,"Scene":"ignored"}]})";
    auto read = ButtonsLayout::FromJson(std::string_view(stored));
    ASSERT_TRUE(read.layout) << read.error;
    const auto& b = read.layout->Buttons;
    // Has to hold before the slots are indexed below, the highest being b[7].
    ASSERT_EQ(b.size(), 9u);
    EXPECT_EQ(b[0].Action, ButtonAction::PauseRecord);
    EXPECT_EQ(b[5].Action, ButtonAction::Transition);
    EXPECT_EQ(b[6], (ButtonInfo{ButtonAction::SourceVisibility, 0, "Scène \"1\"", "Caméra"}));
    // The unknown number is kept in Action itself, so code that switches on Action can meet values
    // without a named kind.
    EXPECT_EQ(static_cast<int>(b[7].Action), 40);
    EXPECT_EQ(b[7].Index, 3);
    // Known kinds are written in the usual order; the unknown slot as it was read.
    EXPECT_EQ(read.layout->ToJson(),
              R"({"Buttons":[{"Action":6,"Index":0},{"Action":7,"Index":0},{"Action":8,"Index":0},)"
              R"({"Action":9,"Index":0},{"Action":10,"Index":0},{"Action":11,"Index":0},)"
              R"({"Action":12,"Index":0,"Scene":"Scène \"1\"","Source":"Caméra"},)"
              R"({"Action":40,"Index":3,"Colour":"red","Scene":7,"Nested":{"a":[1,2]}},)"
              R"({"Action":1,"Index":2}]})");
}

TEST(ButtonsLayoutTest, TenThousandSlotsRoundTrip) {
    ButtonsLayout big;
    // The actions cycle through the numbers 0 to 5 while Index is the slot's own position, so the
    // last slot has action 9999 % 6 = 3 and index 9999. A lost, doubled or swapped slot therefore
    // shows in the comparison.
    for (int i = 0; i < 10000; ++i) big.Buttons.push_back({static_cast<ButtonAction>(i % 6), i});
    auto read = ButtonsLayout::FromJson(big.ToJson());
    ASSERT_TRUE(read.layout);
    EXPECT_EQ(*read.layout, big);
}

}  // namespace
}  // namespace tally
