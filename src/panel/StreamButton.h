#pragma once
// StreamButton: shows whether OBS streams (the running timecode in the warning color, or the
// translated start text in the disabled color) and starts or stops streaming when tapped.
// Screen fields: those of CommandButton, "title" (Text), "icon" (Image).
#include "link/OBSStats.h"
#include "panel/CommandButton.h"

namespace tally {

class Image;
class Text;

class StreamButton : public CommandButton {
    TALLY_COMPONENT(StreamButton)
public:
    void UpdateAppearance() override;
    void OnClick() override;
    std::optional<bool> AccessibleOn() const override { return stats.streaming; }

    Text* title = nullptr;
    Image* icon = nullptr;
    OBSStats stats;

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;
};

}  // namespace tally
