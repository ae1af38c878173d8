/*
 * Switches the element's transform between two stored rectangles when the display's orientation
 * changes.
 */
#include "ui/OrientationRect.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "platform/Platform.h"

namespace tally {

void OrientationRect::Configure(Fields& fields) {
    // Must be read before Apply first overwrites the transform; it also serves as the landscape
    // default.
    portraitRect_ = GetElement().Transform();
    landscapeRect_ = fields.RectValue("landscape", portraitRect_);
}

void OrientationRect::OnEnable() {
    // Makes Apply set the transform again even if the orientation is unchanged.
    applied_ = false;
    Apply();
}

void OrientationRect::LateUpdate() {
    Apply();
}

void OrientationRect::Apply() {
    const IDisplay& display = GetPlatform().display;
    // A square display counts as portrait.
    bool landscape = display.Width() > display.Height();
    if (applied_ && landscape == landscape_) return;
    landscape_ = landscape;
    applied_ = true;
    GetElement().SetTransform(landscape ? landscapeRect_ : portraitRect_);
}

}  // namespace tally
