/*
 * Flips the children of an element for right-to-left reading. For each child Apply remembers the
 * authored rectangle and the one it last wrote; a current rectangle that differs from the latter
 * was set by someone else. Mirroring starts from the authored one, so repeated passes do not add
 * up and switching back restores it.
 */
#include "ui/MirrorInRightToLeft.h"

#include "engine/Element.h"
#include "ui/Image.h"
#include "ui/LayoutDirection.h"

namespace tally {

RectTransform MirrorInRightToLeft::Mirrored(const RectTransform& r) {
    RectTransform m = r;
    // The mirrored left edge comes from the old right one, so min and max trade places: anchors 0
    // to 0.25 become 0.75 to 1, offsets 10 to 50 become -50 to -10.
    m.anchorMin.x = 1 - r.anchorMax.x;
    m.anchorMax.x = 1 - r.anchorMin.x;
    m.offsetMin.x = -r.offsetMax.x;
    m.offsetMax.x = -r.offsetMin.x;
    return m;
}

uint32_t MirrorInRightToLeft::MirroredGlyph(uint32_t glyph) {
    // Material Design Icons 1.6.50: chevron-left/right, arrow-left/right, menu-left/right.
    static constexpr std::pair<uint32_t, uint32_t> kPairs[] = {
        {0xF141, 0xF142}, {0xF04D, 0xF054}, {0xF35E, 0xF361}};
    for (auto [a, b] : kPairs) {
        if (glyph == a) return b;
        if (glyph == b) return a;
    }
    return glyph;
}

void MirrorInRightToLeft::Apply() {
    const bool rtl = LayoutDirection::RightToLeft();
    bool directionChanged = revision_ != LayoutDirection::Revision();
    revision_ = LayoutDirection::Revision();
    for (const auto& owned : GetElement().Children()) {
        Element* e = owned.get();
        auto [it, added] = children_.try_emplace(e);
        Child& c = it->second;
        if (added) {
            c.authored = e->Transform();
        } else if (!(e->Transform() == c.written)) {
            // A change that keeps what this component wrote across (a grid that only shortens
            // itself) moves the authored rectangle up and down alone; any other is a new one.
            if (RectTransform::SameAlong(RectTransform::Axis::Horizontal, e->Transform(),
                                         c.written))
                c.authored = c.authored.WithAlong(RectTransform::Axis::Vertical, e->Transform());
            else
                c.authored = e->Transform();
        } else if (!directionChanged) {
            continue;
        }
        RectTransform want = rtl ? Mirrored(c.authored) : c.authored;
        c.written = want;
        if (!(e->Transform() == want)) e->SetTransform(want);
        // MirroredGlyph undoes itself when applied twice, so the flag lets each change of
        // direction swap a child's icons once instead of at every pass.
        if (c.glyphSwapped != rtl) {
            for (const auto& component : e->Components())
                if (auto* image = dynamic_cast<Image*>(component.get())) {
                    Sprite sprite = image->GetSprite();
                    if (sprite.kind != Sprite::Kind::Icon) continue;
                    sprite.glyph = MirroredGlyph(sprite.glyph);
                    image->SetSprite(sprite);
                }
            c.glyphSwapped = rtl;
        }
    }
}

}  // namespace tally
