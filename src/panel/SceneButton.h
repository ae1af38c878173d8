#pragma once
// SceneButton: one slot of OBS's scene list, by position (`index`). A slot with a scene shows
// its name, filled with the selection color while it is OBS's current scene (title and icon
// then in the item background color) and on the item background otherwise (title and icon
// disabled), at full opacity; a tap switches OBS to it. A slot beyond the list (or before it,
// for a negative index) is dimmed to 0.1 with an empty title, and a tap on it sends nothing,
// there being no scene to name; the tap is still reported to the panel.
// In studio mode (known while the grid shows a studio-mode or transition button) a tap sets
// the preview scene instead, and the preview scene shows the second highlight: the hover color
// behind a title and icon in the selection color. The program scene keeps the first.
//
// Screen fields: those of CommandButton, "opacityGroup" (OpacityGroup over the whole button),
// "title" (Text), "background" (Image), "icon" (Image).
#include "link/OBSStats.h"
#include "panel/CommandButton.h"

namespace tally {

class Image;
class OpacityGroup;
class Text;

class SceneButton : public CommandButton {
    TALLY_COMPONENT(SceneButton)
public:
    void UpdateAppearance() override;
    void OnClick() override;
    // Whether this slot's scene is the current one, once the slot has a scene.
    std::optional<bool> AccessibleOn() const override;
    bool AccessibleShown() const override { return Scene() != nullptr; }

    OpacityGroup* opacityGroup = nullptr;
    Text* title = nullptr;
    Image* background = nullptr;
    Image* icon = nullptr;
    OBSStats stats;

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;

private:
    // The scene of this slot, or null when the slot has none. The entry itself may be an
    // absent name (a scene OBS listed without one).
    const std::optional<std::string>* Scene() const;
};

}  // namespace tally
