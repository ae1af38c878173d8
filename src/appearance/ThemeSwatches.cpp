/*
 * Builds a row of theme swatches and keeps it painted as themes change. Awake fills swatches_ and
 * names_ in step, so one index finds both an element and the theme it loads. A tap runs Pick,
 * which loads through the controller; the repaint comes back through ApplyTheme, and Pick then
 * brings the saved night mode and its switch into line.
 */
#include "appearance/ThemeSwatches.h"

#include "appearance/ColorThemeController.h"
#include "appearance/NightMode.h"
#include "appearance/TwoIconsToggle.h"
#include "engine/Fields.h"
#include "engine/Screen.h"
#include "platform/Platform.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Toggle.h"

namespace tally {

void ThemeSwatches::Configure(Fields& fields) {
    swatch_ = fields.TemplateRef("swatch");
    nightModeToggle_ = fields.Ref<Toggle>("nightModeToggle");
    nightModeIcons_ = fields.Ref<TwoIconsToggle>("nightModeIcons");
}

void ThemeSwatches::Awake() {
    ColorThemeController* controller = ColorThemeController::instance();
    if (controller && swatch_) {
        for (const auto& theme : controller->themes()) {
            if (!theme) continue;
            Element* e = GetScreen().Instantiate(*swatch_, GetElement());
            if (!e) continue;
            e->SetName("Swatch-" + theme->themeName);
            // Both lists grow together and only after the null checks, so swatches_[i] and
            // names_[i] belong to the same theme even when an entry was skipped.
            swatches_.push_back(e);
            names_.push_back(theme->themeName);
            if (auto* button = e->GetComponent<Button>()) {
                std::string name = theme->themeName;
                button->OnClick.Add([this, name] { Pick(name); });
            }
        }
    }
    // Runs after the swatches exist, since the base step may paint at once through ApplyTheme. Run
    // first, it would find an empty list and leave the row unpainted until the next theme load.
    ThemeBaseElement::Awake();
}

void ThemeSwatches::Pick(const std::string& themeName) {
    ColorThemeController* controller = ColorThemeController::instance();
    if (!controller) return;
    controller->LoadThemeByName(themeName);
    IPreferences& preferences = GetPlatform().preferences;
    // Asked after the load, so the saved value follows the theme now in force and not the one
    // before the tap.
    NightMode::Save(preferences, NightMode::IsOn());
    if (nightModeToggle_) nightModeToggle_->SetIsOnWithoutNotify(NightMode::IsOn());
    // The silent set above raises no event, so the icon pair has to be told the new state
    // directly.
    if (nightModeIcons_ && nightModeToggle_)
        nightModeIcons_->OnValueChangedHandler(nightModeToggle_->IsOn());
}

void ThemeSwatches::ApplyTheme(const ColorTheme& current) {
    ColorThemeController* controller = ColorThemeController::instance();
    if (!controller) return;
    for (std::size_t i = 0; i < swatches_.size(); ++i) {
        const ColorTheme* own = nullptr;
        // The search does not stop at a match, so if two themes share a name the later one colors
        // both swatches.
        for (const auto& theme : controller->themes())
            if (theme && theme->themeName == names_[i]) own = theme.get();
        if (!own) continue;
        Element& swatch = *swatches_[i];
        bool isCurrent = current.themeName == own->themeName;
        auto paint = [&swatch](const char* part, Color color) {
            // A part that the template lacks, or that has no Image, is passed over.
            if (Element* e = swatch.Find(part))
                if (auto* image = e->GetComponent<Image>()) image->SetColor(color);
        };
        paint("Ring", isCurrent ? current.fontColor : current.disabledColor);
        paint("Disc", own->windowBackColor);
        paint("Dot", own->selectionColor);
        paint("Dot/Check", own->selectionFontColor);
        if (Element* check = swatch.Find("Dot/Check")) check->SetActive(isCurrent);
    }
}

}  // namespace tally
