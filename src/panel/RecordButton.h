#pragma once
// RecordButton: shows whether OBS records (the running timecode in the warning color, or the
// translated start text in the disabled color) and starts or stops recording when tapped.
// Screen fields: those of CommandButton, "title" (Text), "icon" (Image).
#include "panel/OutputButton.h"

namespace tally {

class RecordButton : public OutputButton {
    TALLY_COMPONENT(RecordButton)
public:
    RecordButton();
};

}  // namespace tally
