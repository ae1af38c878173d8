#pragma once
// QtPainterBackdrops: where the paint in progress has left one opaque colour, in device
// pixels. An opaque fill notes its area (less what its antialiased corners touch); whatever
// else is drawn afterwards punches its bounds out of every area below it. A text or an icon
// over such an area is, pixel for pixel, the same as its picture made on that colour, which
// is how the painter can draw it from a picture (a picture made on a transparent ground would
// blend its edges differently: Qt blends text onto an opaque ground in linear light). Kept
// small: the oldest areas, and areas cut into too many pieces, are forgotten.
#include <QRect>
#include <QRgb>
#include <optional>
#include <vector>

namespace tally {

class QtPainterBackdrops {
public:
    void Clear() { areas_.clear(); }
    // `rect` now shows `pixel` everywhere except in `holes`.
    void Solid(const QRect& rect, QRgb pixel, std::vector<QRect> holes = {});
    // Something else was drawn somewhere within `bounds`.
    void Covered(const QRect& bounds);
    // The pixel every point of `box` shows, if they all show the same one.
    std::optional<QRgb> Under(const QRect& box) const;

    static constexpr std::size_t kMaxAreas = 48;
    static constexpr std::size_t kMaxHoles = 40;

private:
    struct Area {
        QRect rect;
        QRgb pixel = 0;
        std::vector<QRect> holes;
    };
    std::vector<Area> areas_;  // oldest first
};

}  // namespace tally
