#pragma once
// ButtonsPanel: turns a layout into a grid of command buttons, one per slot, as its children
// in slot order (a GridLayout on the same element places them), and reports taps on them by
// grid position.
//
// Each time it is enabled, and whenever Rebuild() is called (the layout editor after an edit,
// a screen binding when the settings close), it finds the server on `serverObject`, removes
// the buttons it built last (they leave layout, hit testing and painting at once, so old and
// new never show together) and builds the layout again. The layout is the stored
// "layout.custom" when `canUseCustomLayout` is set and it can be read, else `defaultLayout`;
// the store is read afresh on every build.
//
// Screen fields: "serverObject" (element carrying an IServerCommunication), "canUseCustomLayout"
// (default true), "defaultLayout" (a layout asset file such as "layouts/default.json", or the
// layout object itself), "buttonTemplates" (thirteen template files, by action value: Empty,
// Stream, Record, Desktop, Mic, Scene, PauseRecord, ReplayBuffer, SaveReplay, VirtualCam,
// StudioMode, Transition, SourceVisibility; a slot of an unknown kind gets the Empty one),
// "onButtonClick" (calls that receive the position). Actions for bindings: "Rebuild".
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Fields.h"
#include "panel/ButtonsLayout.h"

namespace tally {

class CommandButton;
class Element;
class IServerCommunication;
struct Template;

class ButtonsPanel : public Component {
    TALLY_COMPONENT(ButtonsPanel)
public:
    ButtonsPanel();

    // Raised with the grid position of a tapped button, after the button sent its command.
    Event<int32_t> OnButtonClick;

    // The enable routine: find the server, remove the old buttons, build the layout.
    void Rebuild();
    // Chooses the layout (stored or default) and builds it.
    void LoadLayout();
    // Appends one button per slot and initialises it with the server, its index and the panel.
    void LoadLayout(const ButtonsLayout& layout);
    // Called by a command button after it handled a tap.
    void OnClick(CommandButton& button);
    // The command button at grid position `id`; null outside the grid.
    CommandButton* GetButton(int32_t id) const;

    Element* serverObject = nullptr;
    IServerCommunication* server = nullptr;
    bool canUseCustomLayout = true;
    ButtonsLayout defaultLayout;
    std::vector<const Template*> buttonTemplates;  // by ButtonAction value
    std::vector<Element*> buttons;

    // Reads a layout field: an asset file name or an inline layout object. A layout that
    // cannot be read is logged against the field and gives an empty layout.
    static ButtonsLayout ReadLayoutField(Fields& fields, std::string_view key);

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override { Rebuild(); }

private:
    IServerCommunication* FindServer() const;
    ActionList onButtonClickCalls_;
};

}  // namespace tally
