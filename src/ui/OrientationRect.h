#pragma once
// OrientationRect: gives its element one rectangle while the screen is portrait (the element's
// own authored "rect") and another while it is wider than tall ("landscape", written like any
// "rect"). It checks the display at every late update and changes the element only when the
// orientation changes, so a phone turned on its side re-flows at the next frame.
#include "engine/Component.h"
#include "engine/Geometry.h"

namespace tally {

class OrientationRect : public Component {
    TALLY_COMPONENT(OrientationRect)
public:
    bool IsLandscape() const { return landscape_; }
    // The rectangle given while wider than tall.
    const RectTransform& LandscapeRect() const { return landscapeRect_; }

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void Apply();

    RectTransform portraitRect_;
    RectTransform landscapeRect_;
    bool landscape_ = false;
    bool applied_ = false;
};

}  // namespace tally
