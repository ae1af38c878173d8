#include "ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/Dispatcher.h"
#include "engine/Screen.h"
#include "platform/Platform.h"
#include "ui/Graphic.h"
#include "ui/Text.h"
#include "ui/Utf8.h"

namespace tally {

namespace {

constexpr double kBlinkPeriod = 1.0;  // seconds; the caret shows during the first half
constexpr const char* kBullet = "\u2022";

}  // namespace

InputField::InputField() {
    RegisterAction("SetText", [this](const ActionArg& arg) {
        if (const auto* s = std::get_if<std::string>(&arg)) SetText(*s);
    });
}

void InputField::SetText(std::string text) {
    text = utf8::Sanitize(text);
    if (text_ == text) return;
    text_ = std::move(text);
    // An old offset could lie past the end or inside a character of the new text. Neither the
    // character limit nor Accepts is applied to text set this way.
    caret_ = text_.size();
    Changed();
}

void InputField::SetContentType(ContentType type) {
    if (contentType_ == type) return;
    contentType_ = type;
    Refresh();
}

void InputField::SetCharacterLimit(int codePoints) {
    // A lower limit does not shorten text already there; it only stops further typing.
    characterLimit_ = std::max(0, codePoints);
}

std::string InputField::DisplayText() const {
    if (contentType_ != ContentType::Password) return text_;
    std::string out;
    for (std::size_t n = utf8::CountCodePoints(text_); n > 0; --n) out += kBullet;
    return out;
}

bool InputField::Accepts(uint32_t cp) const {
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029)
        return false;  // control characters and line breaks: the field holds one line
    if (contentType_ != ContentType::Integer) return true;
    // Nothing may go before an existing sign: with "-12" and the caret at 0, a digit would give
    // "5-12".
    bool hasSign = !text_.empty() && text_[0] == '-';
    if (cp == '-') return caret_ == 0 && !hasSign;
    return cp >= '0' && cp <= '9' && !(caret_ == 0 && hasSign);
}

void InputField::InsertText(std::string_view typed) {
    std::string clean = utf8::Sanitize(typed);
    std::size_t room = SIZE_MAX;
    if (characterLimit_ > 0) {
        std::size_t used = utf8::CountCodePoints(text_);
        // Text can already exceed the limit, through SetText for example, and the unsigned
        // subtraction would then wrap round.
        room = used >= static_cast<std::size_t>(characterLimit_) ? 0 : characterLimit_ - used;
    }
    bool changed = false;
    for (std::size_t pos = 0; pos < clean.size() && room > 0;) {
        std::size_t next = utf8::Next(clean, pos);
        // Accepts sees the text and caret as changed by the code points before, so pasting "--5"
        // into an empty integer field leaves "-5". Refused ones use up no room.
        if (Accepts(utf8::Decode(clean, pos))) {
            text_.insert(caret_, clean, pos, next - pos);
            caret_ += next - pos;
            --room;
            changed = true;
        }
        pos = next;
    }
    if (changed) Changed();
}

void InputField::Backspace() {
    if (caret_ == 0) return;
    std::size_t previous = utf8::Previous(text_, caret_);
    text_.erase(previous, caret_ - previous);
    caret_ = previous;
    Changed();
}

void InputField::DeleteForward() {
    if (caret_ >= text_.size()) return;
    text_.erase(caret_, utf8::Next(text_, caret_) - caret_);
    Changed();
}

void InputField::MoveCaretLeft() {
    caret_ = utf8::Previous(text_, caret_);
    // Restarting the blink shows the caret at once after a move.
    blinkStart_ = GetPlatform().clock.RealtimeSinceStartup();
    Refresh();
}

void InputField::MoveCaretRight() {
    caret_ = utf8::Next(text_, caret_);
    blinkStart_ = GetPlatform().clock.RealtimeSinceStartup();
    Refresh();
}

void InputField::MoveCaretHome() {
    caret_ = 0;
    blinkStart_ = GetPlatform().clock.RealtimeSinceStartup();
    Refresh();
}

void InputField::MoveCaretEnd() {
    caret_ = text_.size();
    blinkStart_ = GetPlatform().clock.RealtimeSinceStartup();
    Refresh();
}

void InputField::Focus() {
    if (focused_ || !IsActiveAndEnabled() || !IsInteractable()) return;
    focused_ = true;
    caret_ = text_.size();
    blinkStart_ = GetPlatform().clock.RealtimeSinceStartup();
    Selectable::OnSelect();
    Refresh();
    // Focused from code, it is found by the next layout: the whole screen is laid out (and
    // lifted above the keyboard if need be) at the end of the frame.
    GetScreen().Invalidate();
}

void InputField::EndEdit() {
    if (!focused_) return;
    // Cleared before anything else runs, so a listener that calls EndEdit again returns at once
    // and the edit is not reported twice.
    focused_ = false;
    Selectable::OnDeselect();
    Refresh();
    OnEndEdit.Raise(text_);
    onEndEditCalls_.Invoke(ActionArg(text_));
}

void InputField::OnSelect() {
    Focus();
}
void InputField::OnDeselect() {
    EndEdit();
}

void InputField::Changed() {
    if (focused_) blinkStart_ = GetPlatform().clock.RealtimeSinceStartup();
    Refresh();
    OnValueChanged.Raise(text_);
    // Built after the event, so if a listener called SetText the asset calls receive the newer
    // text.
    onValueChangedCalls_.Invoke(ActionArg(text_));
}

void InputField::Refresh() {
    if (placeholder_) placeholder_->SetShown(text_.empty());
    if (focusGraphic_) focusGraphic_->SetShown(focused_);
    if (!textComponent_) return;
    std::string shown = DisplayText();
    std::size_t caretShown = caret_;
    // The caret is translated by code points, as a bullet takes three bytes: after a two-byte "é",
    // offset 2 is one code point in, hence 3 among the bullets.
    if (contentType_ == ContentType::Password)
        caretShown = utf8::OffsetOfCodePoint(
            shown, utf8::CountCodePoints(std::string_view(text_).substr(0, caret_)));
    textComponent_->SetText(std::move(shown));
    bool blinkOn = false;
    if (focused_) {
        double since = GetPlatform().clock.RealtimeSinceStartup() - blinkStart_;
        // At 2.3 seconds the phase is 0.3, so the caret shows and goes out 0.2 later; at 2.7 it is
        // hidden for another 0.3.
        double phase = std::fmod(std::max(0.0, since), kBlinkPeriod);
        blinkOn = phase < kBlinkPeriod / 2;
        // The frame loop wakes for the caret's next blink, just past it.
        double untilBlink = (blinkOn ? kBlinkPeriod / 2 : kBlinkPeriod) - phase;
        GetDispatcher().WakeAt(GetPlatform().clock.RealtimeSinceStartup() + untilBlink + 1e-4);
    }
    if (blinkOn)
        textComponent_->SetCaret(caretShown, textComponent_->GetColor());
    else
        textComponent_->SetCaret(std::nullopt);
}

void InputField::Configure(Fields& fields) {
    Selectable::Configure(fields);
    textComponent_ = fields.Ref<Text>("textComponent");
    placeholder_ = fields.Ref<Text>("placeholder");
    focusGraphic_ = fields.Ref<Graphic>("focusGraphic");
    // Assigned directly, without Changed, so loading an asset raises no value change.
    text_ = utf8::Sanitize(fields.String("text", text_));
    caret_ = text_.size();
    characterLimit_ = std::max(0, fields.Int("characterLimit", characterLimit_));
    if (auto type = fields.OptionalString("contentType")) {
        if (*type == "standard")
            contentType_ = ContentType::Standard;
        else if (*type == "integer")
            contentType_ = ContentType::Integer;
        else if (*type == "password")
            contentType_ = ContentType::Password;
        else
            fields.Warn("contentType", "expected \"standard\", \"integer\" or \"password\"");
    }
    if (auto keyboard = fields.OptionalString("keyboard")) {
        if (*keyboard == "text")
            keyboard_ = Keyboard::Text;
        else if (*keyboard == "number")
            keyboard_ = Keyboard::Number;
        else if (*keyboard == "url")
            keyboard_ = Keyboard::Url;
        else
            fields.Warn("keyboard", "expected \"text\", \"number\" or \"url\"");
    }
    onValueChangedCalls_ = fields.Actions("onValueChanged");
    onEndEditCalls_ = fields.Actions("onEndEdit");
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    Refresh();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Refresh();
}

void InputField::OnDisable() {
    // Ends the edit first, so listeners get the final text before the base class handles the
    // disabling.
    EndEdit();
    Selectable::OnDisable();
}

}  // namespace tally
