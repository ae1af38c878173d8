#pragma once
// CommandButton: one cell of a button grid and the base of the five kinds of command button;
// on its own it is the Empty kind, which shows its template as authored and sends nothing.
//
// Lifecycle: at creation it subscribes to the tap of the toolkit Button on its element, then
// is painted once with the current theme (ApplyTheme -> UpdateAppearance) while its stats are
// empty and its index 0; the panel calls Init right after. Each kind, at every late update,
// copies its server's Stats into its own `stats` and repaints from that copy; a tap sends the
// command that fits the state it last showed, then reports the tap to its panel (OnClick).
// A button without a server never refreshes and only repaints when a theme is applied.
//
// Screen fields: "action" (0 to 12, the kind; set in the kind's template), "button" (element
// with the toolkit Button whose taps it takes; default its own element).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "appearance/ColorId.h"
#include "appearance/ColorTheme.h"
#include "appearance/ThemeBaseElement.h"
#include "engine/Event.h"
#include "panel/ButtonInfo.h"
#include "ui/AccessibleNodes.h"

namespace tally {

class Button;
class ButtonsPanel;
class Graphic;
class IServerCommunication;
class Text;
struct OBSStats;

class CommandButton : public ThemeBaseElement, public AccessibleState {
    TALLY_COMPONENT(CommandButton)
public:
    void Init(IServerCommunication* server, int32_t index, ButtonsPanel* panel);
    ButtonInfo GetInfo() const { return {action, index, scene, source}; }

    // Keeps `theme` and repaints.
    void ApplyTheme(const ColorTheme& theme) override;
    // Repaints from the button's own state; nothing in the base (the Empty kind).
    virtual void UpdateAppearance() {}
    // The tap: each kind sends its command first, then calls this, which reports the tap to
    // the panel.
    virtual void OnClick();
    // The state a screen reader tells (live, recording, muted, current); none in the base.
    std::optional<bool> AccessibleOn() const override { return std::nullopt; }

    IServerCommunication* server = nullptr;
    ButtonsPanel* buttonsPanel = nullptr;
    ButtonAction action = ButtonAction::Empty;
    int32_t index = 0;
    // SourceVisibility: the slot's scene and source; set by the panel before Init.
    std::string scene;
    std::string source;
    std::optional<ColorTheme> colorTheme;  // empty until the first theme is applied

protected:
    void Configure(Fields& fields) override;
    void Awake() override;

    // Brings `into` up to the server's stats; false (and nothing copied) without a server.
    bool RefreshStats(OBSStats& into) const;
    // The theme's color of a role, or nullopt before any theme is applied.
    std::optional<Color> ThemeColor(ColorId id) const;
    void Paint(Graphic* graphic, ColorId id) const;
    // Sets a title only when it differs, so an unchanged text is not laid out again.
    static void SetTitle(Text* title, std::string_view text);

private:
    Button* button_ = nullptr;
    // What RefreshStats last copied: from which server, at which revision, into what.
    mutable const IServerCommunication* copiedFrom_ = nullptr;
    mutable std::uint64_t copiedRevision_ = 0;
    mutable const OBSStats* copiedInto_ = nullptr;
    // The Button goes with the same template; whichever of the two is freed first, nothing
    // dangles.
    Subscription click_;
};

}  // namespace tally
