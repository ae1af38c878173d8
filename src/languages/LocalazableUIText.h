#pragma once
// LocalazableUIText: fills a text element with the translation of its key and keeps it in the
// current language. It shows its authored text until its first frame; from then on it refreshes
// at every change of locale (also while hidden) and whenever SetKey or SetFormat changes
// something. A refresh, in order: translate the key (LC::TR), put it into the format at {0},
// turn every "<br>" into a line break, upper-case it by the device culture's rules when
// allCapital, set the text, set the locale's font when bUseLocaleFont, call OnContentUpdate.
// A format that is not a valid composite format shows the translation unformatted, with a
// warning.
//
// Screen fields: "targetText" (element path; default: the text on this element), "key",
// "format" (e.g. "{0}:" or "{{{0}}}"), "bUseLocaleFont" (default true), "bBold" (default
// false: with bUseLocaleFont, the locale's bold font, and the text drawn bold),
// "allCapital" (default false).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace tally {

class Text;
class LocalizationController;

class LocalazableUIText : public Component {
    TALLY_COMPONENT(LocalazableUIText)
public:
    // Called after every refresh; never empty unless someone assigns an empty function.
    std::function<void()> OnContentUpdate = [] {};

    // Store and refresh when the value differs (an absent key and an empty one differ).
    void SetKey(std::optional<std::string> newKey);
    void SetFormat(std::optional<std::string> newFormat);
    // The refresh described above.
    void UpdateLocalization();

    Text* targetText = nullptr;
    std::optional<std::string> key;
    std::optional<std::string> format;
    bool bUseLocaleFont = true;
    bool bBold = false;
    bool allCapital = false;

protected:
    void Configure(Fields& fields) override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Ends with this text or with the controller, whichever goes first.
    Subscription localizationLoad_;
    std::optional<std::string> warnedFormat_;  // warn once per bad format, not per refresh
};

}  // namespace tally
