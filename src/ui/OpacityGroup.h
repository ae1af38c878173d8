#pragma once
// OpacityGroup: multiplies the opacity of everything under its element by `alpha`; with
// `interactable` cleared the selectables under it take no input; with `blocksRaycasts`
// cleared the graphics under it take no taps at all (taps fall through to what is below).
// Asset fields: "alpha", "interactable", "blocksRaycasts".
#include <cstdint>

#include "engine/Component.h"

namespace tally {

class OpacityGroup : public Component {
    TALLY_COMPONENT(OpacityGroup)
public:
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value);
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }

    // Changes whenever a group's say over input may have changed (its `interactable`, or its
    // coming into or going out of play): selectables look at their groups again only then.
    static std::uint64_t InteractableRevision() { return interactableRevision_; }

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override { ++interactableRevision_; }
    void OnDisable() override { ++interactableRevision_; }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    static inline std::uint64_t interactableRevision_ = 0;  // UI thread
};

}  // namespace tally
