/*
 * Finds the slot's scene item in the stats copy and bases both the look and the tap on it.
 * WatchState names the scene to the server, so that its items are among the state being polled.
 */
#include "panel/SourceVisibilityButton.h"

#include "languages/LC.h"
#include "link/IServerCommunication.h"
#include "link/ServerText.h"

namespace tally {

void SourceVisibilityButton::WatchState() const {
    if (!scene.empty()) server->Watch(WatchedState::SceneItems, scene);
}

// Returns the first match, so a source listed twice in the scene is represented by its first
// entry. The pointer is good only until stats is refreshed.
const SceneItem* SourceVisibilityButton::Item() const {
    if (!stats.sceneItems || scene.empty()) return nullptr;
    auto it = stats.sceneItems->find(scene);
    if (it == stats.sceneItems->end()) return nullptr;
    for (const SceneItem& item : it->second)
        if (item.source == source) return &item;
    return nullptr;
}

StudioButton::Look SourceVisibilityButton::GetLook() const {
    std::string name = source.empty() ? LC::TR("button.source") : server_text::ForDisplay(source);
    const SceneItem* item = Item();
    if (!item) return {State::Dimmed, std::move(name)};
    return {item->visible ? State::On : State::Off, std::move(name), ColorId::Selection};
}

void SourceVisibilityButton::OnClick() {
    // Asks for the opposite of the visibility last reported; stats is not touched here, so the
    // look changes with a later refresh.
    if (server)
        if (const SceneItem* item = Item())
            server->SetSceneItemRender(scene, source, !item->visible);
    CommandButton::OnClick();
}

}  // namespace tally
