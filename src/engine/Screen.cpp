#include "engine/Screen.h"

#include <algorithm>
#include <boost/json.hpp>
#include <exception>
#include <utility>

#include "engine/AssetLibrary.h"
#include "engine/ComponentRegistry.h"
#include "engine/Dispatcher.h"
#include "engine/Fields.h"
#include "platform/Platform.h"

namespace tally {

namespace json = boost::json;

namespace {

// Depth 64 is still built, 65 is refused. Expanding a template uses up a level too, so a template
// with itself among its children ends here instead of recursing without end.
constexpr int kMaxDepth = 64;

// The view points into `v`. It is empty for a non-object or a missing or non-string type, and
// callers treat empty as matching nothing.
std::string_view TypeOf(const json::value& v) {
    const auto* o = v.if_object();
    const json::value* t = o ? o->if_contains("type") : nullptr;
    return t && t->is_string() ? std::string_view(t->get_string()) : std::string_view();
}

}  // namespace

std::string_view Screen::NameOf(const json::value& v) {
    const auto* o = v.if_object();
    if (!o) return {};
    if (const json::value* n = o->if_contains("name"); n && n->is_string()) return n->get_string();
    // An unnamed template instance goes by its template's name.
    if (const json::value* t = o->if_contains("template"); t && t->is_string())
        if (const Template* templ = context_.assets.GetTemplate(std::string_view(t->get_string())))
            return NameOf(templ->root);
    return {};
}

// Of the plain fields only name, active and rect are taken from `over`; its "template" key is not
// copied. If the base is itself an instance, its own "template" stays in the result and
// BuildElement expands that next.
json::object Screen::MergeElement(const json::object& base, const json::object& over) {
    json::object out = base;
    for (const char* key : {"name", "active", "rect"})
        if (const json::value* v = over.if_contains(key)) out[key] = *v;

    // A component entry merges into the base's first not yet merged entry of the same type;
    // a child with a base child's name merges into it. Anything else is added.
    if (const json::value* oc = over.if_contains("components"); oc && oc->is_array()) {
        json::array comps = out.contains("components") && out["components"].is_array()
                                ? out["components"].get_array()
                                : json::array();
        // Covers the base entries only, so an entry appended below is no merge target for a later
        // one. With two Text entries in the base and three in the override, the first two merge in
        // order and the third is added.
        std::vector<bool> merged(comps.size(), false);
        for (const auto& entry : oc->get_array()) {
            std::string_view type = TypeOf(entry);
            bool done = false;
            for (std::size_t i = 0; i < merged.size() && !type.empty(); ++i) {
                if (merged[i] || TypeOf(comps[i]) != type) continue;
                // Field by field and one level deep: an array or object in the override replaces
                // the base's value whole.
                for (const auto& [k, v] : entry.get_object()) comps[i].get_object()[k] = v;
                merged[i] = done = true;
                break;
            }
            if (!done) comps.push_back(entry);
        }
        out["components"] = std::move(comps);
    }
    if (const json::value* och = over.if_contains("children"); och && och->is_array()) {
        json::array kids = out.contains("children") && out["children"].is_array()
                               ? out["children"].get_array()
                               : json::array();
        std::vector<bool> merged(kids.size(), false);
        for (const auto& child : och->get_array()) {
            std::string_view name = NameOf(child);
            bool done = false;
            if (child.is_object() && !child.get_object().contains("template") && !name.empty()) {
                // (a child that names a template of its own is a new element, never a merge)
                for (std::size_t i = 0; i < merged.size(); ++i) {
                    // NameOf also resolves a base child that is an unnamed template instance.
                    // Merging into such a child keeps its "template" key, so the overrides reach
                    // the template's tree when the child is built.
                    if (merged[i] || NameOf(kids[i]) != name || !kids[i].is_object()) continue;
                    kids[i] = MergeElement(kids[i].get_object(), child.get_object());
                    merged[i] = done = true;
                    break;
                }
            }
            if (!done) kids.push_back(child);
        }
        out["children"] = std::move(kids);
    }
    return out;
}

Screen::Screen(EngineContext context) : context_(context) {}

Screen::~Screen() {
    FlushDestroyed();
    std::vector<Component*> all;
    for (auto& root : roots_) CollectComponents(*root, all, false);
    // Every OnDisable runs before the first OnDestroy, and the roots are freed only after both
    // passes, so a hook can still reach other elements of the tree.
    for (Component* c : all)
        if (c->isEnabledNow_) {
            c->isEnabledNow_ = false;
            CallHook(*c, "OnDisable", [c] { c->OnDisable(); });
        }
    for (Component* c : all)
        if (c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            CallHook(*c, "OnDestroy", [c] { c->OnDestroy(); });
        }
    roots_.clear();
}

bool Screen::Load(std::string_view assetFile) {
    const json::value* json = context_.assets.Json(assetFile);
    if (!json) return false;
    return LoadJson(*json, assetFile);
}

// Takes either an object with a "roots" array or one object that is itself the root element; a
// "roots" that is no array falls back to the second form. New roots are added to those already
// there. A root that can't be built is skipped and the load still returns true.
bool Screen::LoadJson(const json::value& json, std::string_view file) {
    std::vector<std::pair<Component*, const json::object*>> toConfigure;
    std::vector<std::string> files;
    std::vector<Element*> built;
    const json::array* roots = nullptr;
    if (const auto* o = json.if_object()) {
        auto it = o->find("roots");
        if (it != o->end()) roots = it->value().if_array();
    }
    if (roots) {
        for (const auto& r : *roots)
            if (Element* e = BuildElement(r, nullptr, file, toConfigure, files, 0))
                built.push_back(e);
    } else if (json.is_object()) {
        if (Element* e = BuildElement(json, nullptr, file, toConfigure, files, 0))
            built.push_back(e);
    } else {
        context_.platform.log.Warning(std::string(file) + ": a screen must be a JSON object");
        return false;
    }
    // Runs once every new element exists, so a reference can point at an element that comes later
    // in the asset.
    ConfigureAll(toConfigure, files);
    // Two-phase start across all new roots: every Awake first, then every OnEnable.
    std::vector<Component*> comps;
    for (Element* e : built)
        if (e->ActiveInHierarchy()) CollectComponents(*e, comps, true);
    // Both conditions are checked again per component, since an earlier Awake may have woken this
    // one or switched its element off. The flag is set before the call, so an Awake that throws is
    // not run again.
    for (Component* c : comps)
        if (!c->awoken_ && c->element_->ActiveInHierarchy()) {
            c->awoken_ = true;
            CallHook(*c, "Awake", [c] { c->Awake(); });
        }
    for (Component* c : comps) EnableComponent(*c);
    Invalidate();
    return true;
}

Element& Screen::AddRoot(std::string name) {
    TreeChanged();
    roots_.push_back(std::make_unique<Element>(*this, std::move(name)));
    Invalidate();
    return *roots_.back();
}

// Runs the Awake and OnEnable calls still due in the subtree. Does nothing while the element or an
// ancestor is inactive.
void Screen::StartElement(Element& element) {
    if (element.ActiveInHierarchy()) ActivateSubtree(element);
}

// Appends the new element to `parent` and returns null if the template can't be built. Under an
// inactive parent the components are configured but not yet woken.
Element* Screen::Instantiate(const Template& templ, Element& parent) {
    std::vector<std::pair<Component*, const json::object*>> toConfigure;
    std::vector<std::string> files;
    Element* e = BuildElement(templ.root, &parent, templ.file, toConfigure, files, 0);
    if (!e) return nullptr;
    ConfigureAll(toConfigure, files);
    if (e->ActiveInHierarchy()) ActivateSubtree(*e);
    Invalidate();
    return e;
}

// Builds an element before its children and returns null, adding nothing, when the value is
// refused. `toConfigure` and `fileOfComponent` run in parallel: entry i of one belongs to entry i
// of the other. The JSON must stay in place until ConfigureAll has run, because the list holds
// pointers into it.
Element* Screen::BuildElement(const json::value& value, Element* parent, std::string_view file,
                              std::vector<std::pair<Component*, const json::object*>>& toConfigure,
                              std::vector<std::string>& fileOfComponent, int depth) {
    Log& log = context_.platform.log;
    std::string where = std::string(file) + ": " + (parent ? parent->Path() : std::string()) + "/";
    const json::object* o = value.if_object();
    if (!o) {
        log.Warning(where + "?: an element must be a JSON object");
        return nullptr;
    }
    if (depth > kMaxDepth) {
        log.Warning(where + "?: elements nested too deep");
        return nullptr;
    }
    // A nested template instance: the template's tree with the instance's overrides merged in.
    if (auto it = o->find("template"); it != o->end()) {
        const Template* t =
            it->value().is_string()
                ? context_.assets.GetTemplate(std::string_view(it->value().get_string()))
                : nullptr;
        if (!t || !t->root.is_object()) {
            log.Warning(where + "field 'template': not a usable template");
            return nullptr;
        }
        // Cached per instance node, so rebuilding the same instance costs no memory.
        auto [merged, fresh] = mergedElements_.try_emplace(o);
        // The key is the instance node's address, so that node must not move or be replaced while
        // the cache lives. Nested instances insert into the same map during the call below, so its
        // values must keep their addresses as it grows.
        if (fresh) merged->second = MergeElement(t->root.get_object(), *o);
        // Passes on the instance's file, not the template's, so warnings about the merged tree
        // name the asset that placed it.
        return BuildElement(merged->second, parent, file, toConfigure, fileOfComponent, depth + 1);
    }
    std::string name = "Element";
    if (auto n = o->find("name"); n != o->end() && n->value().is_string())
        name = std::string(n->value().get_string());
    Element& e = parent ? parent->AddChild(name) : AddRoot(name);
    // Sets the flag directly, with no hooks: the element has no components yet, and the caller
    // starts the whole tree later.
    if (auto a = o->find("active"); a != o->end() && a->value().is_bool())
        e.activeSelf_ = a->value().get_bool();
    if (auto r = o->find("rect"); r != o->end() && r->value().is_object())
        e.transform_ = ReadRectTransform(r->value().get_object());

    std::string fileName(file);
    if (auto cs = o->find("components"); cs != o->end()) {
        if (const auto* arr = cs->value().if_array()) {
            for (const auto& cv : *arr) {
                const auto* co = cv.if_object();
                const json::value* type = co ? co->if_contains("type") : nullptr;
                if (!type || !type->is_string()) {
                    log.Warning(fileName + ": " + e.Path() + ": a component needs a \"type\"");
                    continue;
                }
                std::string_view typeName = type->get_string();
                auto comp = context_.registry.Create(typeName);
                if (!comp) {
                    log.Warning(fileName + ": " + e.Path() + ": unknown component type '" +
                                std::string(typeName) + "'");
                    continue;
                }
                Component* raw = comp.get();
                // Attached before it is configured, because ConfigureAll reads the component's
                // element to build its Fields.
                e.Attach(std::move(comp));
                toConfigure.emplace_back(raw, co);
                fileOfComponent.push_back(fileName);
            }
        } else {
            log.Warning(fileName + ": " + e.Path() + ": field 'components': expected an array");
        }
    }
    if (auto ch = o->find("children"); ch != o->end()) {
        if (const auto* arr = ch->value().if_array()) {
            for (const auto& cv : *arr)
                BuildElement(cv, &e, file, toConfigure, fileOfComponent, depth + 1);
        } else {
            log.Warning(fileName + ": " + e.Path() + ": field 'children': expected an array");
        }
    }
    return &e;
}

void Screen::ConfigureAll(std::vector<std::pair<Component*, const json::object*>>& list,
                          const std::vector<std::string>& files) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].first;
        Fields fields(*this, *c->element_, *list[i].second, files[i]);
        CallHook(*c, "Configure", [c, &fields] { c->Configure(fields); });
    }
}

// Keeps an exception inside the one hook that threw: it is logged with type, hook and path, and
// the caller's loop goes on to the next component. Callers set their state flags first, so a
// failed hook still counts as done.
void Screen::CallHook(Component& component, std::string_view hook,
                      const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& ex) {
        context_.platform.log.Warning("Exception in " + std::string(component.TypeName()) + "." +
                                      std::string(hook) + " on " + component.element_->Path() +
                                      ": " + ex.what());
    } catch (...) {
        context_.platform.log.Warning("Exception in " + std::string(component.TypeName()) + "." +
                                      std::string(hook) + " on " + component.element_->Path());
    }
}

// Lists an element's components before those of its descendants. With activeOnly an inactive
// element cuts off its whole subtree, but ancestors of `root` are not looked at; callers check
// ActiveInHierarchy for that.
void Screen::CollectComponents(Element& root, std::vector<Component*>& out, bool activeOnly) {
    if (activeOnly && !root.activeSelf_) return;
    for (auto& c : root.components_) out.push_back(c.get());
    for (auto& child : root.children_) CollectComponents(*child, out, activeOnly);
}

void Screen::ActivateSubtree(Element& root) {
    std::vector<Component*> comps;
    CollectComponents(root, comps, true);
    for (Component* c : comps)
        if (!c->awoken_ && c->element_->ActiveInHierarchy()) {
            c->awoken_ = true;
            CallHook(*c, "Awake", [c] { c->Awake(); });
        }
    for (Component* c : comps) EnableComponent(*c);
}

// Collects inactive elements too, since those are the ones to switch off. The check per component
// spares one that an earlier OnDisable made active again.
void Screen::DeactivateSubtree(Element& root) {
    std::vector<Component*> comps;
    CollectComponents(root, comps, false);
    for (Component* c : comps)
        if (c->isEnabledNow_ && !c->IsActiveAndEnabled()) DisableComponent(*c);
}

// Can be called repeatedly: each flag lets its hook through once. A component with enabled_ false
// still gets its Awake here, but no OnEnable.
void Screen::EnableComponent(Component& c) {
    if (c.destroyed_ || !c.element_->ActiveInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        CallHook(c, "Awake", [&c] { c.Awake(); });
    }
    // Tested again because the Awake just above may have disabled the component or deactivated its
    // element.
    if (c.enabled_ && !c.isEnabledNow_ && c.element_->ActiveInHierarchy()) {
        c.isEnabledNow_ = true;
        if (!c.started_) {
            startsPending_ = true;
            context_.dispatcher.RequestFrame();  // its Start and first LateUpdate are due
        }
        CallHook(c, "OnEnable", [&c] { c.OnEnable(); });
    }
}

void Screen::DisableComponent(Component& c) {
    if (!c.isEnabledNow_) return;
    c.isEnabledNow_ = false;
    CallHook(c, "OnDisable", [&c] { c.OnDisable(); });
}

void Screen::Destroy(Element& element) {
    if (element.destroyed_) return;
    auto& list = element.parent_ ? element.parent_->children_ : roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &element) {
            TreeChanged();
            element.destroyed_ = true;
            graveyard_.push_back(std::move(*it));
            list.erase(it);
            Invalidate();
            return;
        }
    }
}

void Screen::FlushDestroyed() {
    while (!graveyard_.empty()) {
        // Takes the current batch out first, so a Destroy called from a hook fills a fresh
        // graveyard_. If a hook destroys a child of this batch, the next round meets it again, and
        // destroyed_ keeps its OnDestroy from running twice.
        auto batch = std::move(graveyard_);
        graveyard_.clear();
        std::vector<Component*> comps;
        for (auto& e : batch) CollectComponents(*e, comps, false);
        for (Component* c : comps) DisableComponent(*c);
        for (Component* c : comps)
            if (c->awoken_ && !c->destroyed_) {
                c->destroyed_ = true;
                CallHook(*c, "OnDestroy", [c] { c->OnDestroy(); });
            }
        // Also marks components that were never woken; they get no OnDestroy, but EnableComponent
        // refuses them from here on.
        for (Component* c : comps) c->destroyed_ = true;
        batch.clear();  // hooks may have destroyed more: the loop frees those too
    }
}

void Screen::CollectActive(std::vector<Component*>& out) const {
    for (auto& root : roots_) CollectComponents(*root, out, true);
}

// Between frames a change asks for a frame at once. During one, the frame's own paint usually
// takes it; only a change still unpainted when the frame ends asks for one more (see
// EndFrame), so a frame that changes a text and paints it costs no empty frame after it.
void Screen::AskToPaint() {
    if (context_.dispatcher.InFrame())
        invalidatedInFrame_ = true;
    else
        context_.dispatcher.RequestFrame();
}

void Screen::EndFrame() {
    // The flag is cleared whatever the second test gives. If a paint has consumed the change,
    // invalidated_ is false and no frame is asked for.
    if (std::exchange(invalidatedInFrame_, false) && invalidated_)
        context_.dispatcher.RequestFrame();
}

void Screen::RunStarts() {
    if (!startsPending_) return;  // most frames: every enabled component has started
    startsPending_ = false;       // components enabled by a Start hook set it again
    // A snapshot: a component that a Start hook creates is not in it and gets its own Start next
    // frame.
    std::vector<Component*> comps;
    CollectActive(comps);
    for (Component* c : comps) {
        if (c->started_ || !c->isEnabledNow_) continue;
        if (!c->IsActiveAndEnabled()) {
            startsPending_ = true;  // still waiting: looked at again next frame
            continue;
        }
        c->started_ = true;
        CallHook(*c, "Start", [c] { c->Start(); });
    }
}

void Screen::RunLateUpdates() {
    // The list as the tree stood when the frame began: a change a LateUpdate makes counts
    // from the next frame. Every entry is alive: an element is freed only after Destroy(),
    // which counts as a change.
    if (lateUpdatesRevision_ != treeRevision_) {
        lateUpdates_.clear();
        CollectActive(lateUpdates_);
        std::erase_if(lateUpdates_, [](const Component* c) { return c->noLateUpdate_; });
        lateUpdatesRevision_ = treeRevision_;
    }
    bool emptyOnesCalled = false;  // their LateUpdate turned out to be the default one
    for (Component* c : lateUpdates_) {
        if (c->started_ && c->isEnabledNow_ && c->IsActiveAndEnabled())
            CallHook(*c, "LateUpdate", [c] { c->LateUpdate(); });
        emptyOnesCalled = emptyOnesCalled || c->noLateUpdate_;
    }
    if (emptyOnesCalled)
        std::erase_if(lateUpdates_, [](const Component* c) { return c->noLateUpdate_; });
}

void Screen::Invalidate() {
    invalidated_ = true;
    wholeScreen_ = true;
    AskToPaint();
}

void Screen::InvalidateRect(const Rect& area) {
    // Written as a negated test so that a NaN size also repaints the whole screen.
    if (!(area.width > 0 && area.height > 0)) return Invalidate();  // never laid out: be safe
    AskToPaint();
    if (invalidated_ && wholeScreen_) return;
    if (!invalidated_) dirtyRects_.clear();
    invalidated_ = true;
    // Edges count as touching: rectangles spanning x 0 to 10 and 10 to 20 at the same height
    // become one.
    auto overlaps = [](const Rect& a, const Rect& b) {
        return a.x <= b.xMax() && b.x <= a.xMax() && a.y <= b.yMax() && b.y <= a.yMax();
    };
    auto unite = [](const Rect& a, const Rect& b) {
        float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        float x1 = std::max(a.xMax(), b.xMax()), y1 = std::max(a.yMax(), b.yMax());
        return Rect{x0, y0, x1 - x0, y1 - y0};
    };
    // Merge with every rectangle it touches, and again with what the merged one touches.
    Rect merged = area;
    // Starts over after each merge, since the grown rectangle may reach one already passed. Take B
    // at x 0 to 5, y 20 to 25, then A at x 0 to 10, y 0 to 10, and an area at x 8 to 20, y 8 to
    // 30. The area misses B and joins A, giving x 0 to 20, y 0 to 30, which now covers B. The
    // erase invalidates the iterator, hence the break.
    for (bool again = true; again;) {
        again = false;
        for (auto it = dirtyRects_.begin(); it != dirtyRects_.end(); ++it)
            if (overlaps(*it, merged)) {
                merged = unite(*it, merged);
                dirtyRects_.erase(it);
                again = true;
                break;
            }
    }
    dirtyRects_.push_back(merged);
    if (dirtyRects_.size() > kMaxDirtyRects) {  // many small changes: their bounding box
        Rect all = dirtyRects_.front();
        for (const Rect& r : dirtyRects_) all = unite(all, r);
        dirtyRects_.assign(1, all);
    }
}

// nullopt means nothing changed, an empty list means the whole screen, and otherwise the list
// holds the areas to repaint. Taking the result resets the state, so a second call without a new
// change gives nullopt.
std::optional<std::vector<Rect>> Screen::ConsumeInvalidationAreas() {
    if (!invalidated_) return std::nullopt;
    invalidated_ = false;
    bool whole = std::exchange(wholeScreen_, false);
    std::vector<Rect> areas;
    if (!whole) areas.swap(dirtyRects_);
    dirtyRects_.clear();
    return areas;
}

Element* Screen::FindByPath(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Without a slash the whole path is the root's name. "/Main/Grid" looks for root "Main" and
    // then for "Grid" below it. The first root of that name decides; later ones with the same name
    // are not tried.
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->Name() == rootName)
            return slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
    return nullptr;
}

}  // namespace tally
