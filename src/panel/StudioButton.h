#pragma once
// StudioButton: what the studio-control buttons share. Each kind says, from its copy of the
// stats, whether its control is on, off or dimmed (not usable now: the recording it would pause
// is not running, OBS refused the output, the source is not in the scene), and which title it
// shows; the base paints that: on -> the kind's highlight color and `onSprite`; off -> title
// and icon disabled and `offSprite`; dimmed -> as off, the whole button at 0.35 opacity. A
// dimmed button still reports its tap to the panel (the layout editor picks it) but sends
// nothing unless the kind says otherwise. At each late update it also tells the server what
// part of OBS's state it shows, so that only shown state is polled.
//
// Screen fields: those of CommandButton, "title" (Text), "icon" (Image), "opacityGroup"
// (OpacityGroup over the whole button), "onSprite" and "offSprite" (hex code points of the
// icon font; "offSprite" defaults to "onSprite").
#include <cstdint>
#include <string>

#include "link/OBSStats.h"
#include "panel/CommandButton.h"

namespace tally {

class Image;
class OpacityGroup;
class Text;

class StudioButton : public CommandButton {
public:
    void UpdateAppearance() override;

    Text* title = nullptr;
    Image* icon = nullptr;
    OpacityGroup* opacityGroup = nullptr;
    uint32_t onSprite = 0;
    uint32_t offSprite = 0;
    OBSStats stats;

    static constexpr float kDimmedAlpha = 0.35f;

protected:
    enum class State { Off, On, Dimmed };
    struct Look {
        State state = State::Off;
        std::string title;
        ColorId highlight = ColorId::Selection;  // title and icon color while on
    };
    virtual Look GetLook() const = 0;
    // Marks on the server what this kind shows; nothing by default.
    virtual void WatchState() const {}

    void Configure(Fields& fields) override;
    void LateUpdate() override;
};

}  // namespace tally
