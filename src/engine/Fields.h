#pragma once
// Fields: how a component reads its authored fields in Configure(). Every read names a field;
// a field that is absent keeps the caller's default silently, a field of the wrong type keeps
// the default and logs a warning naming the asset file, the element's path and the field.
// References are element paths: absolute ("/Main/Grid") or relative to the component's own
// element ("Title", "../Icon", "." for the element itself). A reference to a component picks
// the first component of the wanted type on the referenced element.
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Element.h"
#include "engine/Geometry.h"

namespace tally {

struct Template;
class Screen;

// Authored calls to make when something happens: [{"target": path, "call": "Type.Method",
// "arg": value}]. A binding without "arg" passes the event's own argument. The call
// "Element.SetActive" shows or hides the target element itself (a boolean argument).
// An element's "rect" as written in assets: explicit anchors and offsets, "anchors" [xMin,
// yMin, xMax, yMax] with "insets" [left, bottom, right, top], or a "size" placed at "pos"
// around a "pivot". Members missing keep the stretched defaults.
RectTransform ReadRectTransform(const boost::json::object& rect);

class ActionList {
public:
    struct Binding {
        Component* target = nullptr;
        const Action* action = nullptr;
        std::optional<ActionArg> fixedArg;
        Element* element = nullptr;  // "Element.SetActive"
    };
    void Invoke(const ActionArg& eventArg = {}) const;
    void Add(Binding binding) { bindings_.push_back(std::move(binding)); }
    void Add(std::function<void(const ActionArg&)> handler);
    std::size_t Size() const { return bindings_.size() + handlers_.size(); }

private:
    std::vector<Binding> bindings_;
    std::vector<std::function<void(const ActionArg&)>> handlers_;
};

class Fields {
public:
    Fields(Screen& screen, Element& self, const boost::json::object& object, std::string_view file);

    bool Has(std::string_view key) const;
    const boost::json::value* Raw(std::string_view key) const;

    float Float(std::string_view key, float fallback) const;
    int Int(std::string_view key, int fallback) const;
    bool Bool(std::string_view key, bool fallback) const;
    std::string String(std::string_view key, std::string fallback = "") const;
    std::optional<std::string> OptionalString(std::string_view key) const;
    std::vector<std::string> StringList(std::string_view key) const;
    // [r, g, b, a] with each from 0 to 1 (a defaults to 1), or "#rrggbb" / "#rrggbbaa".
    Color ColorValue(std::string_view key, Color fallback) const;
    Vec2 Vector(std::string_view key, Vec2 fallback) const;
    RectTransform RectValue(std::string_view key, RectTransform fallback) const;

    Element* ElementRef(std::string_view key) const;
    std::vector<Element*> ElementList(std::string_view key) const;
    template <typename T>
    T* Ref(std::string_view key) const {
        Element* e = ElementRef(key);
        if (!e) return nullptr;
        T* t = e->GetComponent<T>();
        if (!t) Warn(key, "the referenced element has no component of the wanted type");
        return t;
    }
    template <typename T>
    std::vector<T*> RefList(std::string_view key) const {
        std::vector<T*> out;
        for (Element* e : ElementList(key)) {
            T* t = e ? e->GetComponent<T>() : nullptr;
            if (!t && e) Warn(key, "an element in the list has no component of the wanted type");
            out.push_back(t);
        }
        return out;
    }
    const Template* TemplateRef(std::string_view key) const;
    std::vector<const Template*> TemplateList(std::string_view key) const;
    ActionList Actions(std::string_view key) const;

    // Logs "<file>: <element path>: field '<key>': <message>" as a warning.
    void Warn(std::string_view key, std::string_view message) const;
    Element& Self() const { return *self_; }
    Screen& GetScreen() const { return *screen_; }
    const std::string& File() const { return file_; }

private:
    Element* Resolve(std::string_view key, std::string_view path) const;

    Screen* screen_;
    Element* self_;
    const boost::json::object* object_;
    std::string file_;
};

}  // namespace tally
