#pragma once
// StreamButton: shows whether OBS streams (the running timecode in the warning color, or the
// translated start text in the disabled color) and starts or stops streaming when tapped.
// Screen fields: those of CommandButton, "title" (Text), "icon" (Image).
#include "panel/OutputButton.h"

namespace tally {

class StreamButton : public OutputButton {
    TALLY_COMPONENT(StreamButton)
public:
    StreamButton();
};

}  // namespace tally
