#pragma once
// BitrateGraph: the stream's bitrate over the last minute as bars, newest at the right, scaled
// to the highest value shown; its color is the bars' color, `lineColor` the baseline's. It
// repaints only when the monitor's figures moved.
#include <cstdint>

#include "ui/Graphic.h"

namespace tally {

class StreamHealthMonitor;

class BitrateGraph : public Graphic {
    TALLY_COMPONENT(BitrateGraph)
public:
    void Paint(Painter& painter, const PaintRect& rect, float opacity) override;

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;

private:
    StreamHealthMonitor* monitor_ = nullptr;
    Color lineColor_{1, 1, 1, 0.25f};
    std::uint64_t paintedRevision_ = 0;
};

}  // namespace tally
