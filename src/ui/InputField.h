#pragma once
// InputField: an editable single-line text. A tap focuses it (and asks the platform for the
// on-screen keyboard); typed text is inserted at the caret; backspace deletes the code point
// before the caret; paste inserts text; Enter or a tap elsewhere ends the edit.
// Asset fields: "textComponent" (Text showing the value), "placeholder" (Text shown while
// empty), "text", "characterLimit" (code points, 0 = none), "contentType" ("standard" |
// "integer" | "password"), "keyboard" (the on-screen keyboard to ask for: "text" | "number" |
// "url"; it only picks the keys offered, never what the field accepts), "focusGraphic" (a graphic
// shown while the field has focus, such as a ring), "onValueChanged" and "onEndEdit" calls. Asset
// calls: "InputField.SetText".
#include <cstdint>
#include <string>

#include "engine/Event.h"
#include "engine/Fields.h"
#include "ui/Selectable.h"

namespace tally {

class Text;
class Graphic;

class InputField : public Selectable {
    TALLY_COMPONENT(InputField)
public:
    enum class ContentType { Standard, Integer, Password };
    enum class Keyboard { Text, Number, Url };

    Event<const std::string&> OnValueChanged;
    Event<const std::string&> OnEndEdit;

    InputField();
    const std::string& GetText() const { return text_; }
    void SetText(std::string text);  // raises OnValueChanged when it changes
    bool IsFocused() const { return focused_; }
    ContentType GetContentType() const { return contentType_; }
    Keyboard GetKeyboard() const { return keyboard_; }
    void SetContentType(ContentType type);
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int codePoints);
    // What the text element shows: the value, or a bullet per code point for a password.
    std::string DisplayText() const;
    // Caret position as a byte offset into the UTF-8 text, always on a code point boundary.
    std::size_t Caret() const { return caret_; }

    // Editing input, delivered by UiSystem to the focused field.
    void InsertText(std::string_view typed);
    void Backspace();
    void DeleteForward();
    void MoveCaretLeft();
    void MoveCaretRight();
    void MoveCaretHome();
    void MoveCaretEnd();
    void Focus();
    void EndEdit();

    void OnSelect() override;
    void OnDeselect() override;

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;  // shows the text (or placeholder) and the caret
    void OnEnable() override;
    void OnDisable() override;  // a focused field ends its edit
    void OnTap() override { Focus(); }

private:
    void Changed();
    // Shows the value (bullets for a password) or the placeholder, and the blinking caret.
    void Refresh();
    bool Accepts(uint32_t codepoint) const;

    std::string text_;
    std::size_t caret_ = 0;
    bool focused_ = false;
    int characterLimit_ = 0;
    ContentType contentType_ = ContentType::Standard;
    Keyboard keyboard_ = Keyboard::Text;
    Text* textComponent_ = nullptr;
    Text* placeholder_ = nullptr;
    Graphic* focusGraphic_ = nullptr;
    ActionList onValueChangedCalls_;
    ActionList onEndEditCalls_;
    double blinkStart_ = 0;
};

}  // namespace tally
