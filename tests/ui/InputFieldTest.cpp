// Editing an input field through the UI system: focus by tap, typing, keys, paste, the end
// of an edit, content types, and the on-screen keyboard request. Text is UTF-8; the caret
// and backspace move by code point.
#include "UiFixture.h"
#include "ui/Image.h"
#include "ui/Utf8.h"

namespace tally::test {
namespace {

// Insets run left, bottom, right, top from the anchors, with y up. On a screen 844 high the field
// therefore spans 744 to 794, which is window y 50 to 100, and "Elsewhere" spans window y 744 to
// 844. The taps at y 75 and y 800 depend on these numbers. Ring takes no raycasts, so it can't
// catch a tap meant for the field.
constexpr const char* kScreen = R"({"name": "Root", "children": [
  {"name": "Field", "rect": {"anchors": [0, 1, 1, 1], "insets": [0, -100, 0, 50]},
   "components": [{"type": "Image"},
                  {"type": "InputField", "textComponent": "Text", "placeholder": "Hint",
                   "focusGraphic": "Ring", "characterLimit": 0}],
   "children": [{"name": "Ring", "components": [{"type": "Image", "shown": false, "raycastTarget": false}]},
                {"name": "Hint", "components": [{"type": "Text", "text": "type here"}]},
                {"name": "Text", "components": [{"type": "Text"}]}]},
  {"name": "Elsewhere", "rect": {"anchors": [0, 0, 1, 0], "insets": [0, 0, 0, -100]},
   "components": [{"type": "Image"}]}
]})";

class InputFieldTest : public UiTest {
protected:
    void SetUp() override {
        Load(kScreen);
        ui.onKeyboardRequest = [this](bool show) { keyboardRequests.push_back(show); };
        field().OnEndEdit.Add([this](const std::string& text) { endEdits.push_back(text); });
        field().OnValueChanged.Add([this](const std::string&) { ++valueChanges; });
        Frame();
    }
    InputField& field() { return Get<InputField>("/Root/Field"); }
    std::string Shown() { return Get<Text>("/Root/Field/Text").GetText(); }
    void TapField() { Tap(100, 75); }
    // QueueText only queues the text; the frame delivers it, so a test can check the result as
    // soon as this returns.
    void Type(const std::string& text) {
        ui.QueueText(text);
        Frame();
    }
    void Press(Key key) {
        ui.QueueKey(key, true);
        ui.QueueKey(key, false);
        Frame();
    }
    // Kept in order of arrival, so comparing the whole list also catches a repeated request.
    std::vector<bool> keyboardRequests;
    std::vector<std::string> endEdits;
    // Counts callbacks, not characters: four characters typed in one go add one.
    int valueChanges = 0;
};

TEST_F(InputFieldTest, ATapFocusesTypingInsertsAndEnterEndsTheEdit) {
    EXPECT_TRUE(Get<Text>("/Root/Field/Hint").Shown());
    TapField();
    EXPECT_TRUE(field().IsFocused());
    EXPECT_EQ(ui.FocusedField(), &field());
    EXPECT_TRUE(Get<Image>("/Root/Field/Ring").Shown());
    EXPECT_EQ(keyboardRequests, (std::vector<bool>{true}));

    Type("192.168.");
    Type("1.20");
    EXPECT_EQ(field().GetText(), "192.168.1.20");
    EXPECT_EQ(Shown(), "192.168.1.20");
    EXPECT_FALSE(Get<Text>("/Root/Field/Hint").Shown());
    // The caret is a byte offset, here equal to the twelve ASCII characters typed. The text
    // component holds one only while the caret is to be drawn.
    EXPECT_EQ(Get<Text>("/Root/Field/Text").Caret(), std::optional<std::size_t>(12));

    Press(Key::Enter);
    EXPECT_FALSE(field().IsFocused());
    EXPECT_EQ(ui.FocusedField(), nullptr);
    EXPECT_EQ(endEdits, (std::vector<std::string>{"192.168.1.20"}));
    EXPECT_EQ(keyboardRequests, (std::vector<bool>{true, false}));
    EXPECT_EQ(Get<Text>("/Root/Field/Text").Caret(), std::nullopt);
    EXPECT_FALSE(Get<Image>("/Root/Field/Ring").Shown());
}

TEST_F(InputFieldTest, TypingWithoutFocusChangesNothing) {
    Type("abc");
    EXPECT_EQ(field().GetText(), "");
    EXPECT_EQ(valueChanges, 0);
}

TEST_F(InputFieldTest, BackspaceAndTheCaretMoveByCodePoint) {
    TapField();
    Type("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");  // a é 日 😀: 1, 2, 3 and 4 bytes
    EXPECT_EQ(field().Caret(), 10u);
    // From byte 10 the caret steps back over the 4-byte character to 6, then Left takes it over
    // the 3-byte one to 3. The next Backspace removes the two bytes of é and leaves it at 1, where
    // Delete takes the character after it.
    Press(Key::Backspace);
    EXPECT_EQ(field().GetText(), "a\xC3\xA9\xE6\x97\xA5");
    Press(Key::Left);
    EXPECT_EQ(field().Caret(), 3u);  // before 日
    Press(Key::Backspace);
    EXPECT_EQ(field().GetText(), "a\xE6\x97\xA5");
    Press(Key::Delete);
    EXPECT_EQ(field().GetText(), "a");
    Press(Key::Home);
    Type("\xC3\xBC");  // ü at the start
    // Split in two because a hex escape takes in every hex digit that follows: the a would be read
    // as part of the escape.
    EXPECT_EQ(field().GetText(),
              "\xC3\xBC"
              "a");
    Press(Key::End);
    Press(Key::Right);  // at the end: stays
    EXPECT_EQ(field().Caret(), 3u);
    Press(Key::Backspace);
    Press(Key::Backspace);
    Press(Key::Backspace);  // nothing left: no change
    EXPECT_EQ(field().GetText(), "");
    // Two typed texts, four backspaces that removed something and one Delete make 7; caret moves
    // and the last Backspace, on empty text, don't count.
    EXPECT_EQ(valueChanges, 7);
}

TEST_F(InputFieldTest, PastedTextLosesLineBreaksControlsAndInvalidBytes) {
    TapField();
    // Unwanted bytes are dropped with nothing in their place, so the words run together. \xFF
    // can't occur in UTF-8, and \xC3 opens a two-byte character whose second byte never comes.
    Type("one\ntwo\t\x01three\xFF\xC3");
    EXPECT_EQ(field().GetText(), "onetwothree");
    EXPECT_TRUE(utf8::Sanitize(field().GetText()) == field().GetText());
}

TEST_F(InputFieldTest, CharacterLimitCountsCodePoints) {
    field().SetCharacterLimit(3);
    TapField();
    // Eight bytes typed, six kept; a limit of 3 bytes would cut the second é in half.
    Type("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");  // four é, two bytes each
    EXPECT_EQ(field().GetText(), "\xC3\xA9\xC3\xA9\xC3\xA9");
}

struct ContentCase {
    InputField::ContentType type;
    const char* typed;
    const char* value;
    const char* shown;
};

void PrintTo(const ContentCase& c, std::ostream* os) {
    *os << "typed '" << c.typed << "'";
}

// Indexed by the enum's value, so the names must follow the enum's order and cover each type used
// in the suite.
std::string ContentName(const ::testing::TestParamInfo<ContentCase>& info) {
    static const char* const names[] = {"Standard", "Integer", "Password"};
    return names[static_cast<int>(info.param.type)];
}

class InputFieldContentTest : public InputFieldTest,
                              public ::testing::WithParamInterface<ContentCase> {};

TEST_P(InputFieldContentTest, FiltersAndShowsByContentType) {
    const auto& c = GetParam();
    field().SetContentType(c.type);
    TapField();
    Type(c.typed);
    EXPECT_EQ(field().GetText(), c.value);
    EXPECT_EQ(Shown(), c.shown);
}

// Integer keeps the minus at the start, while the a and the later minus are dropped. The password
// is five bytes but four code points, so it shows four bullets.
INSTANTIATE_TEST_SUITE_P(
    Types, InputFieldContentTest,
    ::testing::Values(ContentCase{InputField::ContentType::Standard, "ab 1", "ab 1", "ab 1"},
                      ContentCase{InputField::ContentType::Integer, "-4a4-5", "-445", "-445"},
                      ContentCase{InputField::ContentType::Password, "p\xC3\xA4ss", "p\xC3\xA4ss",
                                  "\u2022\u2022\u2022\u2022"}),
    ContentName);

TEST_F(InputFieldTest, ATapElsewhereEndsTheEditAndADeactivatedFieldLetsGo) {
    TapField();
    Type("x");
    Tap(100, 800);  // on "Elsewhere"
    EXPECT_FALSE(field().IsFocused());
    EXPECT_EQ(endEdits, (std::vector<std::string>{"x"}));

    TapField();
    // No frame runs between this and the checks: deactivating ends the edit and drops the focus at
    // once.
    At("/Root/Field").SetActive(false);  // the dialog holding it hides
    EXPECT_EQ(ui.FocusedField(), nullptr);
    EXPECT_EQ(endEdits.size(), 2u);
    EXPECT_EQ(keyboardRequests.back(), false);
    Type("y");  // goes nowhere
    At("/Root/Field").SetActive(true);
    EXPECT_EQ(field().GetText(), "x");
}

TEST_F(InputFieldTest, FocusFromCodeIsPickedUpAndTypedInto) {
    field().Focus();
    // The UI system takes up a focus set from code by the end of this frame, and asks for the
    // keyboard as it does after a tap.
    Frame();
    EXPECT_EQ(ui.FocusedField(), &field());
    EXPECT_EQ(keyboardRequests, (std::vector<bool>{true}));
    Type("ok");
    EXPECT_EQ(field().GetText(), "ok");
    field().EndEdit();
    Frame();
    EXPECT_EQ(ui.FocusedField(), nullptr);
}

TEST_F(InputFieldTest, TheCaretBlinksOnTheRealTimeClock) {
    TapField();
    EXPECT_TRUE(Get<Text>("/Root/Field/Text").Caret().has_value());
    platform.clock.Advance(0.6);
    Frame();
    EXPECT_FALSE(Get<Text>("/Root/Field/Text").Caret().has_value());
    Type("a");  // typing shows it again at once
    EXPECT_TRUE(Get<Text>("/Root/Field/Text").Caret().has_value());
}

// The bytes are a at 0, a stray \x80 at 1 and the three-byte 日 at 2 to 4. The stray byte counts as
// a code point too, hence 3.
TEST(Utf8Test, BoundariesSkipInvalidBytesOneAtATime) {
    std::string s = "a\x80\xE6\x97\xA5";
    EXPECT_EQ(utf8::Next(s, 0), 1u);
    EXPECT_EQ(utf8::Next(s, 1), 2u);  // a stray continuation byte is one step
    EXPECT_EQ(utf8::Next(s, 2), 5u);
    EXPECT_EQ(utf8::Previous(s, 5), 2u);
    EXPECT_EQ(utf8::Previous(s, 2), 1u);
    EXPECT_EQ(utf8::CountCodePoints(s), 3u);
    EXPECT_EQ(utf8::Sanitize("\xED\xA0\x80ok\xC0\xAF"), "ok");  // a surrogate and an overlong '/'
}

}  // namespace
}  // namespace tally::test
