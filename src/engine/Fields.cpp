/*
 * Turns the JSON object of one component into typed values, element and template pointers, and
 * bound action lists. The getters share a pattern: look the key up with Raw, return the fallback
 * quietly when it is absent, and on a wrong type warn with file, element path and key, then carry
 * on. Paths in references go through Resolve, so they are turned into pointers while the fields
 * are read. Actions builds an ActionList from such references, and Invoke later runs it without
 * any lookup by name.
 */
#include "engine/Fields.h"

#include <boost/json.hpp>
#include <charconv>
#include <cstdint>

#include "engine/AssetLibrary.h"
#include "engine/Screen.h"
#include "platform/Platform.h"

namespace tally {

namespace json = boost::json;

namespace {

// Leaves `out` untouched unless both entries are numbers. ReadRectTransform relies on this: it
// ignores the result and keeps whatever value was there before.
bool ReadPair(const json::object& o, std::string_view key, Vec2& out) {
    auto it = o.find(key);
    if (it == o.end()) return false;
    const auto* arr = it->value().if_array();
    if (!arr || arr->size() != 2 || !arr->at(0).is_number() || !arr->at(1).is_number())
        return false;
    out = {static_cast<float>(arr->at(0).to_number<double>()),
           static_cast<float>(arr->at(1).to_number<double>())};
    return true;
}

// On a false return `out` may already hold some of the numbers, so callers must use it only after
// true.
bool ReadQuad(const json::object& o, std::string_view key, float (&out)[4]) {
    auto it = o.find(key);
    if (it == o.end()) return false;
    const auto* arr = it->value().if_array();
    if (!arr || arr->size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (!arr->at(i).is_number()) return false;
        out[i] = static_cast<float>(arr->at(i).to_number<double>());
    }
    return true;
}

}  // namespace

// Later keys override earlier ones: "anchorMin" and "anchorMax" beat "anchors", "offsetMin" and
// "offsetMax" beat "insets", and "size" replaces both offsets. Missing or malformed keys are
// passed over without a warning, keeping the value set so far.
RectTransform ReadRectTransform(const json::object& o) {
    RectTransform t;
    float q[4];
    if (ReadQuad(o, "anchors", q)) {
        t.anchorMin = {q[0], q[1]};
        t.anchorMax = {q[2], q[3]};
    }
    ReadPair(o, "anchorMin", t.anchorMin);
    ReadPair(o, "anchorMax", t.anchorMax);
    // The last two insets are negated because they count inwards from the maximum anchor: [10, 20,
    // 30, 40] gives offsetMin (10, 20) and offsetMax (-30, -40).
    if (ReadQuad(o, "insets", q)) {
        t.offsetMin = {q[0], q[1]};
        t.offsetMax = {-q[2], -q[3]};
    }
    ReadPair(o, "offsetMin", t.offsetMin);
    ReadPair(o, "offsetMax", t.offsetMax);
    Vec2 size;
    // "pivot" and "pos" matter only together with "size". The pivot says which share of the size
    // lies below `pos`: size [100, 40], pos [10, 0] and the default pivot 0.5 give offsetMin (-40,
    // -20) and offsetMax (60, 20).
    if (ReadPair(o, "size", size)) {
        Vec2 pivot{0.5f, 0.5f}, pos{0, 0};
        ReadPair(o, "pivot", pivot);
        ReadPair(o, "pos", pos);
        t.offsetMin = {pos.x - size.x * pivot.x, pos.y - size.y * pivot.y};
        t.offsetMax = {pos.x + size.x * (1 - pivot.x), pos.y + size.y * (1 - pivot.y)};
    }
    return t;
}

// Authored bindings run first, in list order, then the handlers added from code. A binding's fixed
// argument replaces the event's, while handlers get the event's own argument.
void ActionList::Invoke(const ActionArg& eventArg) const {
    for (const auto& b : bindings_) {
        const ActionArg& arg = b.fixedArg ? *b.fixedArg : eventArg;
        if (b.element) {
            // Switching an element needs a bool; with an argument of another type the binding does
            // nothing.
            if (const bool* on = std::get_if<bool>(&arg)) b.element->SetActive(*on);
            continue;
        }
        if (!b.target || !b.action) continue;
        Component* target = b.target;
        const Action* action = b.action;
        // Goes through the screen's CallHook so the call is made on behalf of the target
        // component. Handlers below are called directly, and an exception from one reaches whoever
        // called Invoke.
        target->GetScreen().CallHook(*target, "action", [action, &arg] { (*action)(arg); });
    }
    for (const auto& h : handlers_) h(eventArg);
}

void ActionList::Add(std::function<void(const ActionArg&)> handler) {
    handlers_.push_back(std::move(handler));
}

// Keeps pointers to the screen, element and JSON object, so all three must outlive this reader.
Fields::Fields(Screen& screen, Element& self, const json::object& object, std::string_view file)
    : screen_(&screen), self_(&self), object_(&object), file_(file) {}

bool Fields::Has(std::string_view key) const {
    return object_->contains(key);
}

const json::value* Fields::Raw(std::string_view key) const {
    return object_->if_contains(key);
}

void Fields::Warn(std::string_view key, std::string_view message) const {
    screen_->GetPlatform().log.Warning(file_ + ": " + self_->Path() + ": field '" +
                                       std::string(key) + "': " + std::string(message));
}

float Fields::Float(std::string_view key, float fallback) const {
    const auto* v = Raw(key);
    if (!v) return fallback;
    // An explicit null counts as a wrong type here and warns, unlike in the text and reference
    // getters, which treat null as absent.
    if (!v->is_number()) {
        Warn(key, "expected a number");
        return fallback;
    }
    return static_cast<float>(v->to_number<double>());
}

int Fields::Int(std::string_view key, int fallback) const {
    const auto* v = Raw(key);
    if (!v) return fallback;
    if (!v->is_number()) {
        Warn(key, "expected a number");
        return fallback;
    }
    double d = v->to_number<double>();
    // Checked before the cast, because converting a double outside the int range is undefined; the
    // negated form also rejects NaN. Fractions are cut towards zero, so 2.9 becomes 2 and -2.9
    // becomes -2.
    if (!(d >= -2147483648.0 && d <= 2147483647.0)) {
        Warn(key, "number out of range");
        return fallback;
    }
    return static_cast<int>(d);
}

bool Fields::Bool(std::string_view key, bool fallback) const {
    const auto* v = Raw(key);
    if (!v) return fallback;
    if (!v->is_bool()) {
        Warn(key, "expected true or false");
        return fallback;
    }
    return v->get_bool();
}

std::string Fields::String(std::string_view key, std::string fallback) const {
    auto s = OptionalString(key);
    return s ? *s : fallback;
}

// Lets a caller tell an absent text from an empty one: absent, null and wrongly typed values give
// nullopt, while "" gives an empty string.
std::optional<std::string> Fields::OptionalString(std::string_view key) const {
    const auto* v = Raw(key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) {
        Warn(key, "expected a text");
        return std::nullopt;
    }
    return std::string(v->get_string());
}

// Items that are not texts are dropped with a warning each, so later items move up and indexes may
// differ from those in the asset.
std::vector<std::string> Fields::StringList(std::string_view key) const {
    std::vector<std::string> out;
    const auto* v = Raw(key);
    if (!v) return out;
    const auto* arr = v->if_array();
    if (!arr) {
        Warn(key, "expected an array of texts");
        return out;
    }
    for (const auto& item : *arr) {
        if (item.is_string())
            out.emplace_back(item.get_string());
        else
            Warn(key, "expected an array of texts");
    }
    return out;
}

namespace {

// Accepts "#rrggbb" and "#rrggbbaa"; alpha stays 255 when left out. "#ff8000" reads as 255, 128, 0
// and becomes about (1, 0.502, 0, 1).
bool ParseHexColor(std::string_view s, Color& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned values[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        auto part = s.substr(1 + i * 2, 2);
        auto res = std::from_chars(part.data(), part.data() + 2, values[i], 16);
        // from_chars stops quietly at the first character that is not a hex digit, so "1g" would
        // read as 1; comparing the end pointer makes sure both characters were used.
        if (res.ec != std::errc{} || res.ptr != part.data() + 2) return false;
    }
    out = {values[0] / 255.f, values[1] / 255.f, values[2] / 255.f, values[3] / 255.f};
    return true;
}

}  // namespace

Color Fields::ColorValue(std::string_view key, Color fallback) const {
    const auto* v = Raw(key);
    if (!v) return fallback;
    Color c;
    if (v->is_string()) {
        if (ParseHexColor(v->get_string(), c)) return c;
    } else if (const auto* arr = v->if_array(); arr && (arr->size() == 3 || arr->size() == 4)) {
        float parts[4] = {0, 0, 0, 1};
        bool ok = true;
        for (std::size_t i = 0; i < arr->size(); ++i) {
            if (!arr->at(i).is_number()) {
                ok = false;
                break;
            }
            double d = arr->at(i).to_number<double>();
            // Array parts are fractions, not bytes: [255, 0, 0] is refused with the warning below.
            // A three-part array keeps alpha 1.
            if (!(d >= 0.0 && d <= 1.0)) {
                ok = false;
                break;
            }
            parts[i] = static_cast<float>(d);
        }
        if (ok) return {parts[0], parts[1], parts[2], parts[3]};
    }
    // Reached by every malformed form: a bad hex text, a wrong array length, a part that is not a
    // number or is out of range, or another JSON type.
    Warn(key, "expected a color: [r, g, b, a] from 0 to 1, or \"#rrggbb\"");
    return fallback;
}

Vec2 Fields::Vector(std::string_view key, Vec2 fallback) const {
    const auto* v = Raw(key);
    if (!v) return fallback;
    const auto* arr = v->if_array();
    if (!arr || arr->size() != 2 || !arr->at(0).is_number() || !arr->at(1).is_number()) {
        Warn(key, "expected [x, y]");
        return fallback;
    }
    return {static_cast<float>(arr->at(0).to_number<double>()),
            static_cast<float>(arr->at(1).to_number<double>())};
}

RectTransform Fields::RectValue(std::string_view key, RectTransform fallback) const {
    const auto* v = Raw(key);
    if (!v) return fallback;
    if (!v->is_object()) {
        Warn(key, "expected a rect object");
        return fallback;
    }
    // Starts from a default RectTransform, not from `fallback`: keys left out of the object do not
    // inherit the fallback's values.
    return ReadRectTransform(v->get_object());
}

// A leading '/' searches from the screen's roots, anything else from this component's own element.
// An empty path or "." therefore names the element itself, and "../Title" a sibling.
Element* Fields::Resolve(std::string_view key, std::string_view path) const {
    Element* e = nullptr;
    if (!path.empty() && path.front() == '/')
        e = screen_->FindByPath(path);
    else
        e = self_->Find(path);
    if (!e) Warn(key, "no element at '" + std::string(path) + "'");
    return e;
}

Element* Fields::ElementRef(std::string_view key) const {
    const auto* v = Raw(key);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_string()) {
        Warn(key, "expected an element path");
        return nullptr;
    }
    return Resolve(key, v->get_string());
}

std::vector<Element*> Fields::ElementList(std::string_view key) const {
    std::vector<Element*> out;
    const auto* v = Raw(key);
    if (!v) return out;
    const auto* arr = v->if_array();
    if (!arr) {
        Warn(key, "expected an array of element paths");
        return out;
    }
    for (const auto& item : *arr) {
        if (!item.is_string()) {
            Warn(key, "expected an array of element paths");
            continue;
        }
        // Paths that lead nowhere are left out, so the result holds no null but may be shorter
        // than the authored array. TemplateList does the opposite and keeps a null in place.
        if (Element* e = Resolve(key, item.get_string())) out.push_back(e);
    }
    return out;
}

const Template* Fields::TemplateRef(std::string_view key) const {
    const auto* v = Raw(key);
    if (!v || v->is_null()) return nullptr;
    if (!v->is_string()) {
        Warn(key, "expected a template file");
        return nullptr;
    }
    const Template* t = screen_->Context().assets.GetTemplate(std::string_view(v->get_string()));
    if (!t) Warn(key, "not a usable template");
    return t;
}

std::vector<const Template*> Fields::TemplateList(std::string_view key) const {
    std::vector<const Template*> out;
    const auto* v = Raw(key);
    if (!v) return out;
    const auto* arr = v->if_array();
    if (!arr) {
        Warn(key, "expected an array of template files");
        return out;
    }
    for (const auto& item : *arr) {
        const Template* t =
            item.is_string()
                ? screen_->Context().assets.GetTemplate(std::string_view(item.get_string()))
                : nullptr;
        if (!t) Warn(key, "not a usable template");
        out.push_back(t);  // keeps positions: templates are often indexed
    }
    return out;
}

// Each entry is an object with "target", "call" and an optional "arg". A faulty entry is warned
// about and skipped, and the remaining ones still bind.
ActionList Fields::Actions(std::string_view key) const {
    ActionList list;
    const auto* v = Raw(key);
    if (!v) return list;
    const auto* arr = v->if_array();
    if (!arr) {
        Warn(key, "expected an array of calls");
        return list;
    }
    for (const auto& item : *arr) {
        const auto* o = item.if_object();
        const json::value* target = o ? o->if_contains("target") : nullptr;
        const json::value* call = o ? o->if_contains("call") : nullptr;
        if (!target || !target->is_string() || !call || !call->is_string()) {
            Warn(key, "a call needs \"target\" and \"call\"");
            continue;
        }
        Element* e = Resolve(key, target->get_string());
        if (!e) continue;
        std::string_view c = call->get_string();
        // Splits at the first dot: "Panel.Show" looks for a component of type "Panel" on the
        // target element and its action "Show".
        std::size_t dot = c.find('.');
        if (dot == std::string_view::npos) {
            Warn(key, "a call is written \"Type.Method\"");
            continue;
        }
        ActionList::Binding b;
        // Handled apart because an element is not a component and has no registered actions to
        // look up.
        if (c == "Element.SetActive") {
            b.element = e;
        } else {
            Component* comp = e->FindComponent(c.substr(0, dot));
            // The action is looked up now and its pointer stored, so the component must have
            // registered it before this list is read.
            const Action* action = comp ? comp->FindAction(c.substr(dot + 1)) : nullptr;
            if (!action) {
                Warn(key, "no method '" + std::string(c) + "' on '" +
                              std::string(target->get_string()) + "'");
                continue;
            }
            b.target = comp;
            b.action = action;
        }
        // Without "arg", or with null, an array or an object, fixedArg stays unset and the call
        // receives the event's argument.
        if (const json::value* arg = o->if_contains("arg")) {
            if (arg->is_bool())
                b.fixedArg = ActionArg(arg->get_bool());
            else if ((arg->is_int64() || arg->is_uint64()) &&
                     arg->to_number<double>() >= INT32_MIN && arg->to_number<double>() <= INT32_MAX)
                b.fixedArg = ActionArg(static_cast<int>(arg->to_number<double>()));
            else if (arg->is_int64() || arg->is_uint64())
                Warn(key, "a call's number argument must fit 32 bits");
            else if (arg->is_double())
                b.fixedArg = ActionArg(arg->get_double());
            else if (arg->is_string())
                b.fixedArg = ActionArg(std::string(arg->get_string()));
        }
        list.Add(b);
    }
    return list;
}

}  // namespace tally
