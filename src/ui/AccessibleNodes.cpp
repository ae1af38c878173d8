/*
 * Walks the active element tree after a fresh layout and produces a flat list of nodes for dialogs
 * and reachable controls, parents before children. Walk decides what becomes a node and fills in
 * its state, while CollectTexts and FieldLabel supply names from the visible texts. Icon glyphs
 * are filtered out of those texts, and rectangles are flipped from y up to y down on the way out.
 */
#include "ui/AccessibleNodes.h"

#include "engine/Element.h"
#include "engine/Screen.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/Text.h"
#include "ui/Toggle.h"
#include "ui/UiSystem.h"
#include "ui/Utf8.h"

namespace tally {

namespace {

// The private-use range of the basic plane, and everything from the supplementary private-use
// planes upwards.
bool IsIconGlyph(char32_t c) {
    return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

// Words worth reading out: at least one code point that is not an icon glyph or a space.
bool HasWords(const std::string& text) {
    // Sanitized first, so that stepping and decoding below work on valid UTF-8.
    std::string valid = utf8::Sanitize(text);
    for (size_t pos = 0; pos < valid.size(); pos = utf8::Next(valid, pos)) {
        char32_t c = utf8::Decode(valid, pos);
        if (!IsIconGlyph(c) && c != U' ' && c != U'\n' && c != U'\t') return true;
    }
    return false;
}

std::string WithoutIcons(const std::string& text) {
    std::string valid = utf8::Sanitize(text), out;
    for (size_t pos = 0; pos < valid.size(); pos = utf8::Next(valid, pos)) {
        char32_t c = utf8::Decode(valid, pos);
        if (!IsIconGlyph(c)) utf8::Append(out, c);
    }
    // Trimming removes the gap an icon leaves: an icon, a space and "Live" become "Live". Text
    // with nothing left returns early, because substr from npos would throw.
    size_t begin = out.find_first_not_of(" \n\t");
    size_t end = out.find_last_not_of(" \n\t");
    return begin == std::string::npos ? std::string() : out.substr(begin, end - begin + 1);
}

// Appends the texts of a subtree in tree order, skipping inactive or destroyed branches. The top
// flag marks the element the caller asked about: it may itself be a control, while controls nested
// below it are left out when stopAtControls is set, since their words belong to their own nodes.
void CollectTexts(const Element& element, std::string& out, bool stopAtControls, bool top) {
    if (!element.ActiveSelf() || element.IsDestroyed()) return;
    if (!top && stopAtControls && element.GetComponent<Selectable>()) return;
    if (auto* text = element.GetComponent<Text>(); text && HasWords(text->GetText())) {
        if (!out.empty()) out += ", ";
        out += WithoutIcons(text->GetText());
    }
    for (const auto& child : element.Children()) CollectTexts(*child, out, stopAtControls, false);
}

// A form's label is the sibling just before its field that shows words and takes no taps.
std::string FieldLabel(const Element& field) {
    const Element* parent = field.Parent();
    if (!parent) return {};
    int index = field.SiblingIndex();
    // Searches backwards, so the nearest earlier sibling with words wins; hidden siblings,
    // controls and wordless elements are passed over.
    for (int i = index - 1; i >= 0; --i) {
        const Element& sibling = *parent->Child(static_cast<size_t>(i));
        if (!sibling.ActiveSelf() || sibling.GetComponent<Selectable>()) continue;
        std::string label;
        CollectTexts(sibling, label, true, true);
        if (!label.empty()) return label;
    }
    return {};
}

// The top edge becomes the new y: on a screen 100 high, a rectangle with y 10 and height 20 has
// yMax 30 and comes out at y 70.
Rect TopDown(const Rect& worldRect, float screenHeight) {
    return {worldRect.x, screenHeight - worldRect.yMax(), worldRect.width, worldRect.height};
}

void Walk(UiSystem& ui, const Element& element, std::vector<AccessibleNode>& out) {
    if (!element.ActiveSelf() || element.IsDestroyed()) return;
    const float height = ui.ScreenSize().y;
    // Dialogs are recognized by the element name alone, and their name comes from an element
    // called "Title"; renaming either in a screen changes what is told. The walk then carries on,
    // so the dialog's controls follow its own node.
    if (element.Name() == "Dialog") {
        AccessibleNode node;
        node.role = AccessibleNode::Role::Dialog;
        if (const Element* title = const_cast<Element&>(element).Find("Title"))
            CollectTexts(*title, node.name, true, true);
        node.rect = TopDown(element.WorldRect(), height);
        node.element = &element;
        out.push_back(std::move(node));
    }
    if (auto* selectable = element.GetComponent<Selectable>();
        selectable && selectable->IsActiveAndEnabled()) {
        const Rect& r = element.WorldRect();
        Vec2 center{r.x + r.width / 2, height - (r.y + r.height / 2)};
        // Only the center is tested, in y-down coordinates. A control whose middle is covered by
        // another, or lies where the hit test finds nothing, gets no node even if its edges show.
        if (ui.HitTest(center) == selectable) {
            AccessibleNode node;
            node.element = &element;
            node.rect = TopDown(r, height);
            node.enabled = selectable->IsInteractable();
            if (auto* field = dynamic_cast<InputField*>(selectable)) {
                node.role = AccessibleNode::Role::TextField;
                node.name = FieldLabel(element);
                node.password = field->GetContentType() == InputField::ContentType::Password;
                // The value stays empty for a password, so its text never enters the node.
                if (!node.password) node.value = field->GetText();
                node.focused = field->IsFocused();
            } else {
                auto* toggle = dynamic_cast<Toggle*>(selectable);
                node.role = toggle ? AccessibleNode::Role::Toggle : AccessibleNode::Role::Button;
                CollectTexts(element, node.name, true, true);
                // An icon-only control has no words, so the element's name stands in.
                if (node.name.empty()) node.name = element.Name();
                if (toggle) {
                    node.checkable = true;
                    node.checked = toggle->IsOn();
                }
                // State components are read after the toggle, so a state they report replaces the
                // toggle's own checked value.
                for (const auto& component : element.Components()) {
                    auto* state = dynamic_cast<const AccessibleState*>(component.get());
                    if (!state) continue;
                    // The null element serves as a marker that keeps this node from being added
                    // below; the children are still walked.
                    if (!state->AccessibleShown()) node.element = nullptr;
                    if (auto on = state->AccessibleOn()) {
                        node.checkable = true;
                        node.checked = *on;
                    }
                }
            }
            if (node.element) out.push_back(std::move(node));
        }
    }
    for (const auto& child : element.Children()) Walk(ui, *child, out);
}

}  // namespace

std::string AccessibleName(const Element& element) {
    std::string name;
    CollectTexts(element, name, true, true);
    // Nested controls do not contribute their texts here, as in the names Walk gives buttons.
    return name.empty() ? element.Name() : name;
}

std::vector<AccessibleNode> CollectAccessibleNodes(UiSystem& ui) {
    // Both the rectangles and the hit tests in Walk depend on current positions, so layout comes
    // first.
    ui.LayoutNow();
    std::vector<AccessibleNode> nodes;
    for (const auto& root : ui.GetScreen().Roots()) Walk(ui, *root, nodes);
    return nodes;
}

}  // namespace tally
