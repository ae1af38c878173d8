#pragma once
// LanguageButton: the settings control that steps the language forward or back and shows the
// current language's readable name (the translation of "lang.name"). Its title changes only
// when it becomes active and after its own steps; it does not listen for other changes.
// Screen field: "title" (element path of a text). Bind two buttons' "onClick" to
// "LanguageButton.LoadNextLanguage" and "LanguageButton.LoadPreviousLanguage".
#include "engine/Component.h"

namespace tally {

class Text;

class LanguageButton : public Component {
    TALLY_COMPONENT(LanguageButton)
public:
    LanguageButton();

    void LoadNextLanguage();
    void LoadPreviousLanguage();
    void UpdateAppearance();

    Text* title = nullptr;

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override { UpdateAppearance(); }
};

}  // namespace tally
