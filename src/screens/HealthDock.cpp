#include "screens/HealthDock.h"

#include <vector>

#include "engine/Element.h"
#include "engine/Fields.h"
#include "panel/GridSetup.h"
#include "panel/GridSizing.h"
#include "platform/Platform.h"
#include "ui/LayoutDirection.h"
#include "ui/MirrorInRightToLeft.h"
#include "ui/OrientationRect.h"

namespace tally {

HealthDock::HealthDock() {
    RegisterAction("ShowCard", [this] { ShowCard(); });
}

void HealthDock::Configure(Fields& f) {
    card_ = f.ElementRef("card");
    popup_ = f.ElementRef("popup");
    gridSetup_ = f.Ref<GridSetup>("gridSetup");
    orientation_ = f.Has("orientation") ? f.Ref<OrientationRect>("orientation")
                                        : GetElement().GetComponent<OrientationRect>();
    if (!orientation_) f.Warn("orientation", "no OrientationRect gives the landscape rectangle");
    gap_ = f.Float("gap", gap_);
    minCell_ = f.Float("minCell", minCell_);
    minHeight_ = f.Float("minHeight", minHeight_);
}

void HealthDock::OnEnable() {
    wanted_ = GetPlatform().preferences.GetInt(kShownKey, 1) != 0;
    applied_ = false;
}

void HealthDock::LateUpdate() {
    Apply();
}

void HealthDock::ShowCard() {
    if (fits_) {
        wanted_ = !docked_;
        GetPlatform().preferences.SetInt(kShownKey, wanted_ ? 1 : 0);
        Apply();
    } else if (popup_) {
        popup_->SetActive(true);
    }
}

Rect HealthDock::AreaNow() const {
    // Placed down from the display's size rather than read from the last layout, so the frame
    // in which the screen turns already docks (no frame of the grid under the card).
    std::vector<const Element*> chain;
    for (const Element* e = GetElement().Parent(); e; e = e->Parent()) chain.push_back(e);
    const IDisplay& display = GetPlatform().display;
    Rect area{0, 0, static_cast<float>(display.Width()), static_cast<float>(display.Height())};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) area = (*it)->Transform().Place(area);
    return area;
}

RectTransform HealthDock::CardRect() const {
    // A safe area that reads from the right mirrors the card; the arithmetic here is the
    // authored, left-to-right one, and the grid's rectangle written from it is mirrored in turn.
    RectTransform rect = card_->Transform();
    const Element* safe = GetElement().Parent();
    const auto* mirror = safe ? safe->GetComponent<MirrorInRightToLeft>() : nullptr;
    if (LayoutDirection::RightToLeft() && mirror && mirror->IsActiveAndEnabled())
        rect = MirrorInRightToLeft::Mirrored(rect);
    return rect;
}

bool HealthDock::Measure(const Rect& safe, const RectTransform& dockedRect) const {
    if (!card_ || !gridSetup_) return false;
    if (!(CardRect().Place(safe).height >= minHeight_)) return false;
    const Rect grid = dockedRect.Place(safe);
    const GridSizing sizing = GridSizing::Compute(grid.width, grid.height, gridSetup_->cols,
                                                  gridSetup_->rows, gridSetup_->spacing);
    // Written as "not below" so that a NaN from an empty area never docks.
    return sizing.cellSize.x >= minCell_;
}

void HealthDock::Apply() {
    Element& self = GetElement();
    const IDisplay& display = GetPlatform().display;
    const bool landscape = display.Width() > display.Height();
    const RectTransform landscapeRect =
        orientation_ ? orientation_->LandscapeRect() : self.Transform();
    const Rect safe = AreaNow();
    RectTransform dockedRect = landscapeRect;
    // The grid starts `gap` after the card's far edge.
    if (card_)
        dockedRect.offsetMin.x +=
            CardRect().Place(safe).xMax() + gap_ - landscapeRect.Place(safe).x;
    fits_ = landscape && Measure(safe, dockedRect);
    const bool docked = fits_ && wanted_;

    if (!applied_ || docked != docked_) {
        if (card_) card_->SetActive(docked);
        if (docked && popup_ && popup_->ActiveSelf()) popup_->SetActive(false);
        docked_ = docked;
    }
    // The OrientationRect writes the plain landscape rectangle when the screen turns; the
    // docked one is written over it in the same frame, and otherwise only when docking changes,
    // so the GridAreaFit after this component keeps what it trimmed.
    if (landscape && (!applied_ || !wasLandscape_ || docked != writtenDocked_)) {
        self.SetTransform(docked ? dockedRect : landscapeRect);
        writtenDocked_ = docked;
    }
    wasLandscape_ = landscape;
    applied_ = true;
}

}  // namespace tally
