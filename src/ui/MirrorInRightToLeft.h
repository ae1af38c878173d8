#pragma once
// MirrorInRightToLeft: a row that shows a direction (an icon before its label, a label before
// its switch, a bullet before its line) reads from the right while the interface is right to
// left: the rectangles of the element's children are mirrored across its vertical middle, and
// icons that point one way (chevrons, arrows) point the other. It checks the direction at every
// late update and changes the children only when it changed. A child's rectangle that another
// component sets meanwhile (an orientation change) becomes that child's new authored one; one
// that keeps the mirrored left and right edges this component wrote (a grid area shortened from
// below) changes only the authored rectangle's vertical part.
#include <map>

#include "engine/Component.h"
#include "engine/Geometry.h"

namespace tally {

class Element;

class MirrorInRightToLeft : public Component {
    TALLY_COMPONENT(MirrorInRightToLeft)
public:
    static RectTransform Mirrored(const RectTransform& rect);
    // The glyph of the icon font pointing the other way, or the glyph itself.
    static uint32_t MirroredGlyph(uint32_t glyph);

protected:
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    struct Child {
        RectTransform authored;
        RectTransform written;
        bool glyphSwapped = false;
    };
    void Apply();

    std::map<Element*, Child> children_;
    long revision_ = -1;
};

}  // namespace tally
