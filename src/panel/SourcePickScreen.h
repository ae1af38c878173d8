#pragma once
// SourcePickScreen: the layout editor's choice of a scene and then a source (scene item) for a
// source-visibility button, from the lists OBS reports. Show() lists OBS's scenes as scene
// buttons; a tap on one asks OBS for that scene's items and lists them as source-visibility
// buttons (rebuilt as the list arrives or changes); a tap on one of those calls the callback
// with the picked slot and hides the screen. Its panel's server only reads OBS (taps reach no
// one). While OBS has reported no scenes, or the scene has no sources, a hint says so.
// Cancel() leaves without picking.
//
// Screen fields: "buttonsPanel" (ButtonsPanel, canUseCustomLayout off), "title"
// (LocalazableUIText whose key follows the step), "hint" (element shown over an empty list).
// Actions for bindings: "OnButtonClick" (the panel's onButtonClick), "Cancel".
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "link/OBSStats.h"
#include "panel/ButtonInfo.h"

namespace tally {

class ButtonsPanel;
class Element;
class LocalazableUIText;

class SourcePickScreen : public Component {
    TALLY_COMPONENT(SourcePickScreen)
public:
    using Callback = std::function<void(ButtonInfo)>;

    SourcePickScreen();

    void Show(Callback picked);
    void OnButtonClick(int32_t id);
    void Cancel();

    // The scene whose sources are listed; empty while scenes are listed.
    const std::string& Scene() const { return scene_; }

    ButtonsPanel* buttonsPanel = nullptr;
    LocalazableUIText* title = nullptr;
    Element* hint = nullptr;

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;

private:
    OBSStats Stats() const;
    void ListScenes();
    // Rebuilds when the scene's sources differ from those listed, or always with `force`.
    void ListSources(bool force);
    void Build(std::vector<ButtonInfo> slots);

    Callback picked_;
    std::string scene_;
    std::vector<std::string> listed_;  // the names behind the panel's cells, in order
};

}  // namespace tally
