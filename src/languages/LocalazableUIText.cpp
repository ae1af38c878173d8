/*
 * Builds the string a text element shows from a key, an optional format and the current locale.
 * The setters, the first frame and the controller's load event all end in UpdateLocalization,
 * which starts again from key and format each time, so no earlier result is carried over.
 */
#include "languages/LocalazableUIText.h"

#include "engine/Fields.h"
#include "languages/CompositeFormat.h"
#include "languages/LC.h"
#include "languages/LocalizationController.h"
#include "platform/Platform.h"
#include "ui/Text.h"

namespace tally {

namespace {

// Scanning resumes after the matched text, so inserted text is not searched again. In "a<br>b" the
// match is at 1, start becomes 5 and the tail "b" is appended. `from` must not be empty, or start
// would not advance.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    for (std::size_t at = s.find(from); at != std::string_view::npos; at = s.find(from, start)) {
        out.append(s.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
    out.append(s.substr(start));
    return out;
}

}  // namespace

void LocalazableUIText::Configure(Fields& fields) {
    targetText = fields.Ref<Text>("targetText");
    key = fields.OptionalString("key");
    format = fields.OptionalString("format");
    bUseLocaleFont = fields.Bool("bUseLocaleFont", bUseLocaleFont);
    bBold = fields.Bool("bBold", bBold);
    allCapital = fields.Bool("allCapital", allCapital);
}

void LocalazableUIText::Awake() {
    if (!targetText) targetText = GetElement().GetComponent<Text>();
}

void LocalazableUIText::Start() {
    // At the first frame, not at creation: the controller has loaded its locale by then.
    if (LocalizationController* controller = LocalizationController::instance()) {
        localizationLoad_ =
            Subscription(controller->OnLocalizationLoad, [this] { UpdateLocalization(); });
    }
    // The locale loaded before this subscription raised its event too early to be heard, so the
    // first translation is requested here.
    UpdateLocalization();
}

void LocalazableUIText::OnDestroy() {
    localizationLoad_.Reset();
}

void LocalazableUIText::SetKey(std::optional<std::string> newKey) {
    if (newKey == key) return;
    key = std::move(newKey);
    UpdateLocalization();
}

void LocalazableUIText::SetFormat(std::optional<std::string> newFormat) {
    if (newFormat == format) return;
    format = std::move(newFormat);
    UpdateLocalization();
}

void LocalazableUIText::UpdateLocalization() {
    std::string t = LC::TR(key.value_or(""));
    if (format && !format->empty()) {
        if (auto formatted = CompositeFormat::Format(*format, t)) {
            t = std::move(*formatted);
        } else if (warnedFormat_ != format) {
            warnedFormat_ = format;
            GetLog().Warning("LocalazableUIText: " + GetElement().Path() + ": format '" + *format +
                             "' is not a valid composite format; the text is shown unformatted");
        }
    }
    // Comes after formatting so that a "<br>" in the format is converted too, and before
    // upper-casing, which would turn it into "<BR>" and defeat the match.
    t = ReplaceAll(t, "<br>", "\n");
    if (allCapital) t = GetPlatform().culture.ToUpper(t);
    if (targetText) {
        targetText->SetText(std::move(t));
        if (bUseLocaleFont) {
            LocalizationController* controller = LocalizationController::instance();
            std::string font = controller ? controller->GetFont(bBold) : std::string();
            // With no font name the text keeps its own font, and bBold then changes nothing.
            if (!font.empty()) {
                targetText->SetFont(std::move(font));
                // A font here is a family; the bold face of the family is the bold font.
                if (bBold) targetText->SetBold(true);
            }
        }
    }
    // Calling an empty std::function throws, hence the test.
    if (OnContentUpdate) OnContentUpdate();
}

}  // namespace tally
