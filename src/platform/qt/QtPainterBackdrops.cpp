/*
 * Keeps a list of one-colour areas, oldest first, which Solid() adds to and Covered() cuts holes
 * in, so that Under() can search it from the newest back for the colour behind a box.
 */
#include "platform/qt/QtPainterBackdrops.h"

#include <algorithm>

namespace tally {

void QtPainterBackdrops::Solid(const QRect& rect, QRgb pixel, std::vector<QRect> holes) {
    if (rect.isEmpty()) return;
    // Areas wholly under the new one are gone; the others lose what it covers.
    std::erase_if(areas_, [&](const Area& a) { return rect.contains(a.rect); });
    // This must run before the new area is appended, or the area would be erased by its own
    // bounds.
    Covered(rect);
    if (areas_.size() >= kMaxAreas) areas_.erase(areas_.begin());
    areas_.push_back(Area{rect, pixel, std::move(holes)});
}

void QtPainterBackdrops::Covered(const QRect& bounds) {
    if (bounds.isEmpty()) return;
    for (auto it = areas_.begin(); it != areas_.end();) {
        if (!it->rect.intersects(bounds)) {
            ++it;
        } else if (bounds.contains(it->rect) || it->holes.size() >= kMaxHoles) {
            it = areas_.erase(it);
        } else {
            it->holes.push_back(bounds);
            ++it;
        }
    }
}

std::optional<QRgb> QtPainterBackdrops::Under(const QRect& box) const {
    for (auto it = areas_.rbegin(); it != areas_.rend(); ++it) {
        if (!it->rect.contains(box)) continue;
        // A hole ends the search, since older areas were already cut by this one's whole
        // rectangle.
        for (const QRect& hole : it->holes)
            if (hole.intersects(box)) return std::nullopt;
        return it->pixel;
    }
    return std::nullopt;
}

}  // namespace tally
