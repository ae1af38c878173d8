/*
 * Runs a two-step choice on one panel, with scene_ marking the step: empty while scenes are
 * listed, else the scene chosen. ListScenes and ListSources fill listed_ and the panel's slots in
 * the same order, so a tapped position indexes listed_ directly. Choosing a scene requests its
 * items, and LateUpdate then compares the server's stats with listed_ until a pick or a cancel
 * clears scene_.
 */
#include "panel/SourcePickScreen.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "languages/LocalazableUIText.h"
#include "link/IServerCommunication.h"
#include "panel/ButtonsPanel.h"
#include "panel/SelectButtonScreen.h"

namespace tally {

SourcePickScreen::SourcePickScreen() {
    RegisterAction("OnButtonClick", [this](const ActionArg& arg) {
        if (auto id = ActionArgToInt(arg)) OnButtonClick(*id);
    });
    RegisterAction("Cancel", [this] { Cancel(); });
}

void SourcePickScreen::Configure(Fields& fields) {
    buttonsPanel = fields.Ref<ButtonsPanel>("buttonsPanel");
    if (!buttonsPanel) fields.Warn("buttonsPanel", "no panel to pick from");
    title = fields.Has("title") ? fields.Ref<LocalazableUIText>("title") : nullptr;
    hint = fields.Has("hint") ? fields.ElementRef("hint") : nullptr;
}

OBSStats SourcePickScreen::Stats() const {
    return buttonsPanel && buttonsPanel->server ? buttonsPanel->server->Stats() : OBSStats{};
}

void SourcePickScreen::Show(Callback picked) {
    picked_ = std::move(picked);
    GetElement().SetActive(true);
    ListScenes();
}

void SourcePickScreen::Cancel() {
    GetElement().SetActive(false);
    scene_.clear();
}

void SourcePickScreen::Build(std::vector<ButtonInfo> slots) {
    // Set before the panel check, so the hint follows the list even without a panel.
    if (hint) hint->SetActive(slots.empty());
    if (!buttonsPanel) return;
    buttonsPanel->defaultLayout.Buttons = std::move(slots);
    buttonsPanel->Rebuild();
}

void SourcePickScreen::ListScenes() {
    // Returns to the scene step and keeps LateUpdate from replacing the scenes with sources.
    scene_.clear();
    if (title) title->SetKey("layout.pick.scene");
    OBSStats stats = Stats();
    listed_.clear();
    std::vector<ButtonInfo> slots;
    if (stats.scenes) {
        for (std::size_t i = 0; i < stats.scenes->size(); ++i) {
            // An unnamed scene keeps its place as an empty string; skipping it would shift the
            // later positions away from their cells.
            listed_.push_back((*stats.scenes)[i].value_or(""));
            slots.emplace_back(ButtonAction::Scene, static_cast<int32_t>(i));
        }
    }
    Build(std::move(slots));
}

void SourcePickScreen::ListSources(bool force) {
    if (title) title->SetKey("layout.pick.source");
    OBSStats stats = Stats();
    // Items without a source name are left out. The slots are built from these names too, so
    // positions still agree.
    std::vector<std::string> names;
    if (stats.sceneItems)
        if (auto it = stats.sceneItems->find(scene_); it != stats.sceneItems->end())
            for (const SceneItem& item : it->second)
                if (item.source) names.push_back(*item.source);
    // Avoids a rebuild at each late update while nothing changes. Right after a scene is chosen,
    // listed_ has been cleared and the items may not have come, so both lists are empty and equal;
    // without force the scene buttons would stay on the panel.
    if (!force && names == listed_) return;
    listed_ = names;
    std::vector<ButtonInfo> slots;
    for (const std::string& name : names)
        slots.emplace_back(ButtonAction::SourceVisibility, 0, scene_, name);
    Build(std::move(slots));
}

void SourcePickScreen::LateUpdate() {
    // The scene's items arrive after the question: list them as they come.
    if (!scene_.empty()) ListSources(false);
}

void SourcePickScreen::OnButtonClick(int32_t id) {
    if (id < 0 || static_cast<std::size_t>(id) >= listed_.size()) return;
    const std::string name = listed_[static_cast<std::size_t>(id)];
    if (scene_.empty()) {
        if (name.empty()) return;  // a scene OBS listed without a name cannot be asked about
        scene_ = name;
        listed_.clear();
        if (buttonsPanel && buttonsPanel->server) buttonsPanel->server->RequestSceneItems(scene_);
        ListSources(true);
        return;
    }
    // Built before Cancel, which clears scene_; in the other order the pick would carry an empty
    // scene.
    ButtonInfo info(ButtonAction::SourceVisibility, 0, scene_, name);
    Cancel();
    if (picked_) picked_(info);
}

}  // namespace tally
