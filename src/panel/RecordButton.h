#pragma once
// RecordButton: shows whether OBS records (the running timecode in the warning color, or the
// translated start text in the disabled color) and starts or stops recording when tapped.
// Screen fields: those of CommandButton, "title" (Text), "icon" (Image).
#include "link/OBSStats.h"
#include "panel/CommandButton.h"

namespace tally {

class Image;
class Text;

class RecordButton : public CommandButton {
    TALLY_COMPONENT(RecordButton)
public:
    void UpdateAppearance() override;
    void OnClick() override;
    std::optional<bool> AccessibleOn() const override { return stats.recording; }

    Text* title = nullptr;
    Image* icon = nullptr;
    OBSStats stats;

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;
};

}  // namespace tally
