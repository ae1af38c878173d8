#pragma once
// StarsScale: shows a rating as lit stars. SetValue clamps to 1..5 and paints star i (from 0)
// with enabledColor when i is below the clamped value, else disabledColor.
// Screen fields: "stars" (Image elements, in order), "enabledColor", "disabledColor".
// Asset-callable: "SetValue" (int argument).
#include <vector>

#include "engine/Component.h"
#include "engine/Geometry.h"

namespace tally {

class Image;

class StarsScale : public Component {
    TALLY_COMPONENT(StarsScale)
public:
    StarsScale();
    void SetValue(int value);
    void SetStars(std::vector<Image*> stars) { stars_ = std::move(stars); }

protected:
    void Configure(Fields& fields) override;

private:
    std::vector<Image*> stars_;
    Color enabledColor_ = Color::White();
    Color disabledColor_ = {1, 1, 1, 0.3f};
};

}  // namespace tally
