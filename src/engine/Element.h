#pragma once
// Element: a node of a screen's tree with a name, an active flag, a rectangle in its parent,
// children and components. The element owns its children and components. An element is
// active in the tree when it and every ancestor are active; only then do its components get
// enabling and per-frame calls. Destroying an element takes it out of the tree at once (no
// more layout, hit testing, painting or hooks); its objects are freed at the end of the frame.
// UI thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Geometry.h"

namespace tally {

class Screen;

class Element {
public:
    Element(Screen& screen, std::string name);
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Screen& GetScreen() const { return *screen_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    // Runs OnDisable, or Awake (first time) and OnEnable, over the subtree whose state changes.
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyed_; }

    Element* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Element>>& Children() const { return children_; }
    std::size_t ChildCount() const { return children_.size(); }
    Element* Child(std::size_t i) const { return children_[i].get(); }
    int SiblingIndex() const;
    // Creates an empty child, last among its siblings. Its components come from the caller.
    Element& AddChild(std::string name);
    // Finds a descendant by a relative path of names ("Panel/Title"); ".." climbs one level.
    Element* Find(std::string_view path);
    // "/Root/Panel/Title": the names from the screen's root down.
    std::string Path() const;

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const Element* e = this; e; e = e->parent_)
            if (auto* t = e->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    Component* FindComponent(std::string_view typeName) const;

    RectTransform& Transform() { return transform_; }
    const RectTransform& Transform() const { return transform_; }
    void SetTransform(const RectTransform& t);
    // The rectangle the last layout pass gave this element, in screen layout units.
    const Rect& WorldRect() const { return worldRect_; }
    void SetWorldRect(const Rect& r) { worldRect_ = r; }

private:
    friend class Screen;
    void Attach(std::unique_ptr<Component> component);

    Screen* screen_;
    std::string name_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    Element* parent_ = nullptr;
    std::vector<std::unique_ptr<Element>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform transform_;
    Rect worldRect_;
};

}  // namespace tally
