/*
 * Looks up the slot's entry in the latest scene list and compares its name with OBS's current and
 * preview scenes to choose the colors. LateUpdate refreshes the stats copy and then repaints; a
 * tap uses the same lookup. Scene() keeps two cases apart: null for a slot without a scene, and an
 * empty optional for a listed scene without a name.
 */
#include "panel/SceneButton.h"

#include "engine/Fields.h"
#include "link/IServerCommunication.h"
#include "link/ServerText.h"
#include "ui/Image.h"
#include "ui/OpacityGroup.h"
#include "ui/Text.h"

namespace tally {

void SceneButton::Configure(Fields& fields) {
    CommandButton::Configure(fields);
    opacityGroup = fields.Ref<OpacityGroup>("opacityGroup");
    title = fields.Ref<Text>("title");
    background = fields.Ref<Image>("background");
    icon = fields.Ref<Image>("icon");
}

void SceneButton::LateUpdate() {
    if (RefreshStats(stats)) UpdateAppearance();
}

// The sign is tested before the cast, which would turn a negative index into a huge one. The
// pointer leads into the list held by stats, so use it before the next refresh and do not store
// it.
const std::optional<std::string>* SceneButton::Scene() const {
    if (!stats.scenes || index < 0 || static_cast<std::size_t>(index) >= stats.scenes->size())
        return nullptr;
    return &(*stats.scenes)[static_cast<std::size_t>(index)];
}

std::optional<bool> SceneButton::AccessibleOn() const {
    const std::optional<std::string>* listed = Scene();
    if (!listed) return std::nullopt;
    // A listed scene without a name gives false, as does a missing current scene; nullopt is kept
    // for the empty slot.
    return *listed && stats.currentScene && **listed == *stats.currentScene;
}

void SceneButton::UpdateAppearance() {
    if (const std::optional<std::string>* listed = Scene()) {
        // An absent current scene equals nothing, an absent name is no scene to be current.
        const bool current = *listed && stats.currentScene && **listed == *stats.currentScene;
        // In studio mode the preview scene takes the second highlight.
        const bool preview = !current && stats.studioMode && *listed && stats.previewScene &&
                             **listed == *stats.previewScene;
        // Current wins over preview: a scene that is both gets the Selection fill, not Hover.
        Paint(background,
              current ? ColorId::Selection : (preview ? ColorId::Hover : ColorId::ItemBack));
        Paint(title,
              current ? ColorId::ItemBack : (preview ? ColorId::Selection : ColorId::Disabled));
        Paint(icon,
              current ? ColorId::ItemBack : (preview ? ColorId::Selection : ColorId::Disabled));
        // Only the title goes through ForDisplay; comparisons and commands need the name exactly
        // as listed.
        SetTitle(title, listed->has_value() ? server_text::ForDisplay(**listed) : std::string());
        if (opacityGroup) opacityGroup->SetAlpha(1);
    } else {
        SetTitle(title, "");
        Paint(background, ColorId::Disabled);
        Paint(icon, ColorId::Disabled);
        // The other branch restores full opacity when the list grows: index 3 is dimmed with three
        // scenes and returns with a fourth.
        if (opacityGroup) opacityGroup->SetAlpha(0.1f);
    }
}

void SceneButton::OnClick() {
    if (server) {
        if (const std::optional<std::string>* listed = Scene())
            server->SendCommand(stats.studioMode ? OBSServerCommands::SetPreviewScene
                                                 : OBSServerCommands::SetCurrentScene,
                                *listed);
    }
    CommandButton::OnClick();
}

}  // namespace tally
