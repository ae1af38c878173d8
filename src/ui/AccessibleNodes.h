#pragma once
// What assistive technology (a screen reader, a switch control) is told about the painted
// screen: one node per control a tap can reach now (buttons, toggles, text fields) and per
// dialog shown, in tree order, with its role, its name (the texts it shows, which are already
// translated), its value and its state. Controls covered by a dialog are left out, as a tap
// cannot reach them either. The platform backend turns the nodes into its own accessibility
// objects. UI thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace tally {

class Element;
class UiSystem;

// A component that shows an on/off state beyond its kind (a live stream, a muted source, the
// current scene) implements this so the state can be told, not only seen.
class AccessibleState {
public:
    virtual ~AccessibleState() = default;
    // Whether it shows "on" now; nullopt while it shows no state.
    virtual std::optional<bool> AccessibleOn() const = 0;
    // False while it stands for nothing (an empty slot): it is then not told at all.
    virtual bool AccessibleShown() const { return true; }
};

struct AccessibleNode {
    enum class Role { Button, Toggle, TextField, Dialog };
    Role role = Role::Button;
    std::string name;
    std::string value;  // a field's text; empty for a password
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    bool focused = false;
    bool password = false;
    Rect rect;  // layout units from the screen's top-left, y down
    const Element* element = nullptr;

    friend bool operator==(const AccessibleNode&, const AccessibleNode&) = default;
};

// The nodes of what `ui` shows now (lays the screen out first).
std::vector<AccessibleNode> CollectAccessibleNodes(UiSystem& ui);

// The texts an element shows, joined with ", ", leaving out icon glyphs (private-use code
// points); the element's own name when it shows no words.
std::string AccessibleName(const Element& element);

}  // namespace tally
