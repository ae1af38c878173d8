/*
 * Draws a baseline and one bar per bitrate point, taken from the monitor's health data.
 * LateUpdate() compares revision numbers and asks for a repaint, and Paint() works out the scale
 * afresh each time.
 */
#include "screens/BitrateGraph.h"

#include <algorithm>

#include "engine/Fields.h"
#include "screens/StreamHealthMonitor.h"

namespace tally {

void BitrateGraph::Configure(Fields& f) {
    Graphic::Configure(f);
    monitor_ = f.Ref<StreamHealthMonitor>("monitor");
    lineColor_ = f.ColorValue("lineColor", lineColor_);
    SetRaycastTarget(f.Bool("raycastTarget", false));
}

void BitrateGraph::LateUpdate() {
    if (!monitor_ || monitor_->Revision() == paintedRevision_) return;
    paintedRevision_ = monitor_->Revision();
    Invalidate();
}

void BitrateGraph::Paint(Painter& painter, const PaintRect& rect, float opacity) {
    Color line = lineColor_;
    line.a *= opacity;
    painter.FillRect({rect.x, rect.y + rect.height - 1, rect.width, 1}, line);
    if (!monitor_) return;
    const auto& points = monitor_->Health().Bitrate();
    if (points.empty()) return;
    // Starting at 1 avoids dividing by zero when every point is 0. The extra tenth leaves
    // headroom: a peak of 6000 gives a top of 6600.
    double top = 1;
    for (const auto& p : points) top = std::max(top, p.kbps);
    top *= 1.1;
    const double newest = points.back().time;
    const double window = StreamHealth::kGraphSeconds;
    // A width of 300 gives bars 4 wide; at 120 the result would be 1, so the minimum of 2 applies.
    const float barWidth = std::max(2.f, rect.width / 60.f - 1);
    const Color bars = DrawColor(opacity);
    for (const auto& p : points) {
        const double age = newest - p.time;
        const float x = rect.x + rect.width * static_cast<float>(1 - age / window) - barWidth;
        const float h = static_cast<float>(std::clamp(p.kbps / top, 0.0, 1.0)) * (rect.height - 1);
        if (h <= 0) continue;
        // Points at the old end of the window would start left of the rectangle, so their bars are
        // held at its edge.
        painter.FillRect({std::max(rect.x, x), rect.y + rect.height - 1 - h, barWidth, h}, bars);
    }
}

}  // namespace tally
