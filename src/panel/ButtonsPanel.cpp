/*
 * Turns a layout into child elements and maps a tapped button back to its place among them.
 * Configure reads the templates, the default layout and the element that carries the server; a
 * rebuild then finds the server, destroys the previous elements, picks a layout and instantiates a
 * template for each slot. The `buttons` vector ties this together: it holds one element per slot
 * in slot order, so OnClick and GetButton can use a vector index as the grid position.
 */
#include "panel/ButtonsPanel.h"

#include "engine/AssetLibrary.h"
#include "engine/Element.h"
#include "engine/Screen.h"
#include "link/IServerCommunication.h"
#include "panel/CommandButton.h"
#include "platform/Platform.h"

namespace tally {

ButtonsPanel::ButtonsPanel() {
    RegisterAction("Rebuild", [this] { Rebuild(); });
}

ButtonsLayout ButtonsPanel::ReadLayoutField(Fields& fields, std::string_view key) {
    // An absent field gives an empty layout without a warning; a string is taken as an asset name,
    // and a value of another type is parsed in place as the layout itself.
    const boost::json::value* raw = fields.Raw(key);
    if (!raw) return {};
    const boost::json::value* json = raw;
    if (raw->is_string()) {
        json = fields.GetScreen().Context().assets.Json(std::string_view(raw->get_string()));
        if (!json) {
            fields.Warn(key, "the layout file cannot be read");
            return {};
        }
    }
    ButtonsLayout::ReadResult read = ButtonsLayout::FromJson(*json);
    if (!read.layout) {
        fields.Warn(key, "not a layout: " + read.error);
        return {};
    }
    return std::move(*read.layout);
}

void ButtonsPanel::Configure(Fields& fields) {
    serverObject = fields.ElementRef("serverObject");
    canUseCustomLayout = fields.Bool("canUseCustomLayout", canUseCustomLayout);
    defaultLayout = ReadLayoutField(fields, "defaultLayout");
    buttonTemplates = fields.TemplateList("buttonTemplates");
    // A wrong count is only reported. LoadLayout checks the list's size for each slot, so a kind
    // beyond a short list becomes a placeholder cell.
    if (buttonTemplates.size() != static_cast<std::size_t>(ButtonInfo::kActionCount))
        fields.Warn("buttonTemplates", "expected thirteen templates, Empty to SourceVisibility");
    onButtonClickCalls_ = fields.Actions("onButtonClick");
}

IServerCommunication* ButtonsPanel::FindServer() const {
    if (!serverObject) return nullptr;
    for (const auto& c : serverObject->Components())
        if (auto* s = dynamic_cast<IServerCommunication*>(c.get())) return s;
    return nullptr;
}

void ButtonsPanel::Rebuild() {
    // The server must be found before LoadLayout runs, because it is handed to each button's Init
    // there.
    server = FindServer();
    for (Element* b : buttons)
        if (b && !b->IsDestroyed()) GetScreen().Destroy(*b);
    buttons.clear();
    LoadLayout();
}

void ButtonsPanel::LoadLayout() {
    if (!canUseCustomLayout) {
        LoadLayout(defaultLayout);
        return;
    }
    std::optional<ButtonsLayout> stored =
        ButtonsLayout::LoadStored(GetPlatform().preferences, GetLog());
    // Both operands are lvalues of the same type, so the chosen layout is passed by reference
    // without a copy; `stored` outlives the call.
    LoadLayout(stored ? *stored : defaultLayout);
}

void ButtonsPanel::LoadLayout(const ButtonsLayout& layout) {
    std::vector<Element*> built;
    built.reserve(layout.Buttons.size());
    bool warned = false;
    for (const ButtonInfo& slot : layout.Buttons) {
        // A kind of a newer version shows as an empty cell (its slot is kept by the layout).
        const bool known = static_cast<int32_t>(slot.Action) < ButtonInfo::kActionCount;
        // With thirteen kinds, action 12 uses template 12, while action 15 is unknown and falls
        // back to template 0.
        const auto kind = known ? static_cast<std::size_t>(slot.Action) : std::size_t{0};
        const Template* templ = kind < buttonTemplates.size() ? buttonTemplates[kind] : nullptr;
        Element* e = templ ? GetScreen().Instantiate(*templ, GetElement()) : nullptr;
        if (!e) {
            // Keep the cell, empty, so grid positions still match the layout's slots.
            if (!warned)
                GetLog().Warning(GetElement().Path() +
                                 ": ButtonsPanel: no usable template for action " +
                                 std::to_string(kind) + "; the cell stays empty");
            warned = true;
            e = &GetElement().AddChild("MissingButton");
        } else if (CommandButton* button = e->GetComponent<CommandButton>()) {
            if (known) {
                button->scene = slot.Scene;
                button->source = slot.Source;
            }
            // The button gets the slot's own Index, which can differ from its position in the
            // grid: a microphone button with Index 1 may sit in cell 7.
            button->Init(server, slot.Index, this);
        }
        built.push_back(e);
    }
    buttons = std::move(built);
}

void ButtonsPanel::OnClick(CommandButton& button) {
    for (std::size_t p = 0; p < buttons.size(); ++p) {
        if (buttons[p] == &button.GetElement()) {
            const auto position = static_cast<int32_t>(p);
            // The position is a local copy and the loop returns right after both notifications, so
            // `buttons` is not read again even if a listener rebuilds the panel.
            OnButtonClick.Raise(position);
            onButtonClickCalls_.Invoke(ActionArg(static_cast<int>(position)));
            return;
        }
    }
}

CommandButton* ButtonsPanel::GetButton(int32_t id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= buttons.size() || !buttons[id]) return nullptr;
    return buttons[static_cast<std::size_t>(id)]->GetComponent<CommandButton>();
}

}  // namespace tally
