#pragma once
// ThemeToggle: paints a toggle's mark in the selection color, its icon in the icon color, and
// its text in the theme's selection font color while the toggle is on, font color while off.
// From its first frame the text follows the toggle's changes.
// Screen fields: "toggle" (element path of the toggle; required), "text", "icon" (optional).
#include <memory>

#include "appearance/ThemeBaseElement.h"
#include "engine/Event.h"
#include "engine/Geometry.h"

namespace tally {

class Toggle;
class Image;
class Text;

class ThemeToggle : public ThemeBaseElement {
    TALLY_COMPONENT(ThemeToggle)
public:
    void ApplyTheme(const ColorTheme& theme) override;

    Toggle* toggle = nullptr;
    Text* text = nullptr;
    Image* icon = nullptr;
    // Copied from the theme by ApplyTheme; transparent black until then.
    Color selectionFontColor = Color::Clear();
    Color fontColor = Color::Clear();

protected:
    void Configure(Fields& fields) override;
    void Start() override;
    void OnDestroy() override;
    // Runs `step` at every change of the toggle until this component is destroyed, whichever
    // of the two goes first.
    void FollowToggle(std::function<void(bool)> step);

private:
    void SetFontColor(bool isSelected);
    void OnValueChanged(bool value) { SetFontColor(value); }

    std::vector<Subscription> toggleSubscriptions_;
};

}  // namespace tally
