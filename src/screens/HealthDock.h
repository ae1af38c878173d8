#pragma once
// HealthDock: places the health card beside the grid when the screen is wider than tall and
// the room allows it, and keeps the card a popup of the status strip otherwise. It sits on the
// grid's area element, after the OrientationRect that gives the area its landscape rectangle
// and before the GridAreaFit that trims it.
//
// The card is docked while all of these hold: the display is wider than tall; the docked card
// (its own rectangle in the safe area) is at least `minHeight` tall; and the grid, giving up
// the card's width and `gap` at the left edge of its landscape rectangle, still gets cells of
// at least `minCell` on a side (GridSizing's arithmetic, rows and columns as the grid swaps
// them). The user can also put the docked card away with the strip's health control, which is
// remembered; the control brings it back.
//
// One card at a time: when the card docks, an open popup closes (the same figures are now
// beside the grid); when it leaves (a turn upright, a narrower window), nothing opens by itself.
// The docked card is shown whether or not OBS streams: the grid does not jump when the stream
// starts, and render lag and free disk space matter before going live too. It reads the same
// monitor as the popup and asks OBS for nothing; while hidden the card does no work at all.
//
// Screen fields: "card" (the docked card's element), "popup" (the popup's element),
// "gridSetup" (the grid's GridSetup), "orientation" (the OrientationRect, default the
// element's own), "gap", "minCell", "minHeight".
#include "engine/Component.h"
#include "engine/Geometry.h"

namespace tally {

class Element;
class GridSetup;
class OrientationRect;

class HealthDock : public Component {
    TALLY_COMPONENT(HealthDock)
public:
    HealthDock();

    // The strip's health control: where the card fits beside the grid, puts it away or brings
    // it back; elsewhere, opens the popup.
    void ShowCard();
    bool Fits() const { return fits_; }
    bool Docked() const { return docked_; }

    // The preference that holds 0 once the user put the docked card away.
    static constexpr const char* kShownKey = "health.docked";

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    // The rectangle of the element's parent (the safe area) at the display's present size.
    Rect AreaNow() const;
    bool Measure(const Rect& safe, const RectTransform& dockedRect) const;
    // The card's rectangle as authored (left to right), whatever mirrors it.
    RectTransform CardRect() const;
    void Apply();

    Element* card_ = nullptr;
    Element* popup_ = nullptr;
    GridSetup* gridSetup_ = nullptr;
    OrientationRect* orientation_ = nullptr;
    float gap_ = 12;
    float minCell_ = 100;
    float minHeight_ = 468;

    bool fits_ = false;
    bool docked_ = false;
    bool applied_ = false;
    bool wasLandscape_ = false;
    bool writtenDocked_ = false;
    bool wanted_ = true;  // not put away by the user
};

}  // namespace tally
