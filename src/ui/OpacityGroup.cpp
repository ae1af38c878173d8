#include "ui/OpacityGroup.h"

#include "engine/Fields.h"
#include "engine/Screen.h"

namespace tally {

namespace {

float ClampUnit(float v) {
    return v >= 0 && v <= 1 ? v : (v > 1 ? 1.f : 0.f);
}  // NaN → 0

}  // namespace

void OpacityGroup::SetAlpha(float alpha) {
    alpha = ClampUnit(alpha);
    if (alpha_ == alpha) return;
    alpha_ = alpha;
    GetScreen().Invalidate();
}

void OpacityGroup::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    ++interactableRevision_;
    GetScreen().Invalidate();  // the selectables under it repaint in their disabled colors
}

void OpacityGroup::Configure(Fields& fields) {
    float a = fields.Float("alpha", alpha_);
    alpha_ = ClampUnit(a);
    if (!(a >= 0 && a <= 1)) fields.Warn("alpha", "must be from 0 to 1");
    interactable_ = fields.Bool("interactable", interactable_);
    ++interactableRevision_;
    blocksRaycasts_ = fields.Bool("blocksRaycasts", blocksRaycasts_);
}

}  // namespace tally
