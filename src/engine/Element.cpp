#include "engine/Element.h"

#include <algorithm>

#include "engine/Screen.h"

namespace tally {

Element::Element(Screen& screen, std::string name) : screen_(&screen), name_(std::move(name)) {}
Element::~Element() = default;

bool Element::ActiveInHierarchy() const {
    for (const Element* e = this; e; e = e->parent_)
        if (!e->activeSelf_ || e->destroyed_) return false;
    return true;
}

void Element::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool parentActive = !parent_ || parent_->ActiveInHierarchy();
    activeSelf_ = active;
    screen_->TreeChanged();
    screen_->Invalidate();
    if (destroyed_ || !parentActive) return;
    if (active)
        screen_->ActivateSubtree(*this);
    else
        screen_->DeactivateSubtree(*this);
}

int Element::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : screen_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

Element& Element::AddChild(std::string name) {
    auto child = std::make_unique<Element>(*screen_, std::move(name));
    child->parent_ = this;
    screen_->TreeChanged();
    children_.push_back(std::move(child));
    screen_->Invalidate();
    return *children_.back();
}

// Empty parts and "." are skipped, so an empty path returns this element. ".." above a root gives
// null and ends the search. Among siblings sharing a name the first wins; inactive ones are found
// too.
Element* Element::Find(std::string_view path) {
    Element* current = this;
    while (!path.empty() && current) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            current = current->parent_;
            continue;
        }
        Element* next = nullptr;
        for (auto& c : current->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        current = next;
    }
    return current;
}

std::string Element::Path() const {
    std::vector<const Element*> chain;
    for (const Element* e = this; e; e = e->parent_) chain.push_back(e);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        out += '/';
        out += (*it)->name_;
    }
    return out;
}

Component* Element::FindComponent(std::string_view typeName) const {
    for (auto& c : components_)
        if (c->TypeName() == typeName) return c.get();
    return nullptr;
}

void Element::SetTransform(const RectTransform& t) {
    if (transform_ == t) return;
    transform_ = t;
    screen_->Invalidate();
}

void Element::Attach(std::unique_ptr<Component> component) {
    component->element_ = this;
    screen_->TreeChanged();
    components_.push_back(std::move(component));
}

}  // namespace tally
