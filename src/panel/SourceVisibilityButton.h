#pragma once
// SourceVisibilityButton: shows or hides one source (scene item) of one scene, both chosen
// in the layout editor and carried by the slot (`scene`, `source`). Visible: the highlight
// color and the open eye; hidden: the closed eye, disabled; dimmed and inert while OBS does not
// report that source in that scene. The title is the source's name.
// Screen fields: those of StudioButton.
#include "panel/StudioButton.h"

namespace tally {

class SourceVisibilityButton : public StudioButton {
    TALLY_COMPONENT(SourceVisibilityButton)
public:
    void OnClick() override;

protected:
    Look GetLook() const override;
    void WatchState() const override;

private:
    const SceneItem* Item() const;
};

}  // namespace tally
