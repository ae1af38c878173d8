#pragma once
// ButtonInfo: one cell of a button layout: which kind of command button stands there and its
// number within that kind (which microphone, which desktop source, which scene). A value.
#include <cstdint>
#include <string>
#include <utility>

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
        // The studio controls.
        PauseRecord = 6,
        ReplayBuffer = 7,
        SaveReplay = 8,
        VirtualCam = 9,
        StudioMode = 10,
        Transition = 11,
        SourceVisibility = 12,
    };
    static constexpr int32_t kActionCount = 13;

    ButtonInfo() = default;
    ButtonInfo(ButtonAction action, int32_t index, std::string scene = {}, std::string source = {})
        : Action(action), Index(index), Scene(std::move(scene)), Source(std::move(source)) {}

    ButtonAction Action = ButtonAction::Empty;
    // Mic: 0, 1, 2 the first to third microphone; Desktop: 0, 1 the first and second desktop
    // audio source; Scene: the 0-based position in OBS's scene list. Unused by the others.
    int32_t Index = 0;
    // SourceVisibility: the scene and the source (scene item) it shows or hides, by name.
    std::string Scene;
    std::string Source;
    // A slot of a kind this version does not know (an action above the known ones): its stored
    // object as it was read, written back unchanged; empty for every known kind.
    std::string Stored;

    friend bool operator==(const ButtonInfo&, const ButtonInfo&) = default;
};

using ButtonAction = ButtonInfo::ButtonAction;

}  // namespace tally
