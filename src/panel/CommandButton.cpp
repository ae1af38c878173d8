#include "panel/CommandButton.h"

#include "engine/Fields.h"
#include "link/IServerCommunication.h"
#include "panel/ButtonsPanel.h"
#include "ui/Button.h"
#include "ui/Text.h"

namespace tally {

void CommandButton::Configure(Fields& fields) {
    // The current action serves as the default, and an out-of-range number leaves it unchanged.
    int a = fields.Int("action", static_cast<int>(action));
    if (a < 0 || a >= ButtonInfo::kActionCount)
        fields.Warn("action", "must be 0 to 12");
    else
        action = static_cast<ButtonAction>(a);
    button_ =
        fields.Has("button") ? fields.Ref<Button>("button") : GetElement().GetComponent<Button>();
    if (!button_) fields.Warn("button", "no Button to take taps from");
}

void CommandButton::Awake() {
    if (button_) click_ = Subscription(button_->OnClick, [this] { OnClick(); });
    ThemeBaseElement::Awake();
}

void CommandButton::Init(IServerCommunication* s, int32_t i, ButtonsPanel* panel) {
    index = i;
    server = s;
    buttonsPanel = panel;
}

void CommandButton::ApplyTheme(const ColorTheme& theme) {
    colorTheme = theme;
    UpdateAppearance();
}

void CommandButton::OnClick() {
    if (buttonsPanel) buttonsPanel->OnClick(*this);
}

bool CommandButton::RefreshStats(OBSStats& into) const {
    if (!server) return false;
    // Asked every frame: the copy (scene and source names) is taken again only when the
    // server's state may have changed since.
    const std::uint64_t revision = server->StatsRevision();
    if (revision == 0 || server != copiedFrom_ || revision != copiedRevision_ ||
        &into != copiedInto_) {
        into = server->Stats();
        copiedFrom_ = server;
        copiedRevision_ = revision;
        copiedInto_ = &into;
    }
    return true;
}

std::optional<Color> CommandButton::ThemeColor(ColorId id) const {
    if (!colorTheme) return std::nullopt;
    return colorTheme->GetColorById(id);
}

// Before a theme has been applied there is no color to look up, so the graphic keeps the one it
// has.
void CommandButton::Paint(Graphic* graphic, ColorId id) const {
    if (!graphic) return;
    if (auto c = ThemeColor(id)) graphic->SetColor(*c);
}

void CommandButton::SetTitle(Text* title, std::string_view text) {
    if (title && title->GetText() != text) title->SetText(std::string(text));
}

}  // namespace tally
