#pragma once
// ButtonInfo: one cell of a button layout: which kind of command button stands there and its
// number within that kind (which microphone, which desktop source, which scene). A value.
#include <cstdint>

namespace tally {

struct ButtonInfo {
    // The kind of a cell. The values are stored in "layout.custom" and carried by the button
    // templates, so they never change.
    enum class ButtonAction : int32_t {
        Empty = 0,
        Stream = 1,
        Record = 2,
        Desktop = 3,
        Mic = 4,
        Scene = 5,
    };
    static constexpr int32_t kActionCount = 6;

    ButtonAction Action = ButtonAction::Empty;
    // Mic: 0, 1, 2 the first to third microphone; Desktop: 0, 1 the first and second desktop
    // audio source; Scene: the 0-based position in OBS's scene list. Unused by the others.
    int32_t Index = 0;

    friend bool operator==(const ButtonInfo&, const ButtonInfo&) = default;
};

using ButtonAction = ButtonInfo::ButtonAction;

}  // namespace tally
