#pragma once
// Screen: the loaded tree of elements (its roots in order) and the lifecycle driver.
// Loading builds every element and component of the asset, configures them all (so references
// resolve), then runs every Awake of the active elements in tree order, then every OnEnable.
// Per frame the frame loop calls RunStarts(), RunLateUpdates() and, at the end of the frame,
// FlushDestroyed(). Tree walks go over snapshots: hooks may activate, deactivate, add or
// destroy elements; an element deactivated mid-walk gets no further calls that frame.
// UI thread only.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Element.h"

namespace tally {

class AssetLibrary;
class ComponentRegistry;
class Dispatcher;
struct Platform;
struct Template;

struct EngineContext {
    const Platform& platform;
    Dispatcher& dispatcher;
    AssetLibrary& assets;
    const ComponentRegistry& registry;
};

class Screen {
public:
    explicit Screen(EngineContext context);
    ~Screen();  // disables and destroys everything still alive
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Loads a screen asset ("screens/main.json") as new roots and starts them. Returns false
    // when the file could not be read at all; bad parts are logged and skipped.
    bool Load(std::string_view assetFile);
    // Loads a screen from JSON already in hand; `file` names it in log lines.
    bool LoadJson(const boost::json::value& json, std::string_view file);

    // Builds a new root element in code (tests, the app's own elements). It is started (Awake,
    // OnEnable) by StartElement() once its components are attached.
    Element& AddRoot(std::string name);
    // Runs Awake/OnEnable for an element built in code, if it is active in the tree.
    void StartElement(Element& element);

    // Instantiates a template as the last child of `parent`; under an active parent its Awake
    // and OnEnable steps have run when this returns. Null when the template is unusable.
    Element* Instantiate(const Template& templ, Element& parent);

    // Takes the element out of the tree now and frees it at the end of the frame.
    void Destroy(Element& element);

    const std::vector<std::unique_ptr<Element>>& Roots() const { return roots_; }
    // "/Root/Child/..." from the roots; null when nothing matches.
    Element* FindByPath(std::string_view absolutePath) const;

    void RunStarts();
    void RunLateUpdates();
    void FlushDestroyed();
    // The frame loop, last in a frame: a change made during the frame and not painted by it
    // asks for one more frame.
    void EndFrame();

    // Something visible changed since the last paint: anywhere (the tree, a place, an opacity),
    // or only inside `area` (a graphic's color, text or sprite), which lets the next paint
    // redraw just that part of the screen. Areas are kept as a short list of rectangles:
    // overlapping ones merge, distant ones stay apart (a change at the top and one at the
    // bottom repaint two small areas, not everything between them).
    // Either asks the frame loop for a frame.
    void Invalidate();
    void InvalidateRect(const Rect& area);
    // What changed since the last call: nothing (nullopt), the whole screen (an empty list),
    // or the areas in layout units (y up) that hold every change, none overlapping another.
    std::optional<std::vector<Rect>> ConsumeInvalidationAreas();
    bool ConsumeInvalidation() { return ConsumeInvalidationAreas().has_value(); }
    // Enough for a small change in each row of a long list (the mixer's meters, one per input).
    static constexpr std::size_t kMaxDirtyRects = 32;
    bool IsInvalidated() const { return invalidated_; }
    // Moves whenever an element or component comes or goes, or an element or component is
    // switched on or off: what a layout places may have changed.
    std::uint64_t TreeRevision() const { return treeRevision_; }

    const EngineContext& Context() const { return context_; }
    const Platform& GetPlatform() const { return context_.platform; }

    // Runs one hook of one component, logging an exception as a warning.
    void CallHook(Component& component, std::string_view hook, const std::function<void()>& call);

private:
    friend class Element;
    friend class Component;
    Element* BuildElement(
        const boost::json::value& json, Element* parent, std::string_view file,
        std::vector<std::pair<Component*, const boost::json::object*>>& toConfigure,
        std::vector<std::string>& fileOfComponent, int depth);
    void ConfigureAll(std::vector<std::pair<Component*, const boost::json::object*>>& list,
                      const std::vector<std::string>& files);
    // The element a template instance builds: `base` (the template) with `over` (the
    // instance's name, active, rect, components by type and children by name) merged in.
    boost::json::object MergeElement(const boost::json::object& base,
                                     const boost::json::object& over);
    std::string_view NameOf(const boost::json::value& element);
    void ActivateSubtree(Element& root);
    void DeactivateSubtree(Element& root);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void AskToPaint();
    // An element or a component came or went, or was switched on or off.
    void TreeChanged() { ++treeRevision_; }
    static void CollectComponents(Element& root, std::vector<Component*>& out, bool activeOnly);
    void CollectActive(std::vector<Component*>& out) const;

    EngineContext context_;
    std::vector<std::unique_ptr<Element>> roots_;
    std::vector<std::unique_ptr<Element>> graveyard_;
    // The components RunLateUpdates looks at, in tree order: those of elements that are
    // active themselves, less the ones whose LateUpdate is the empty default. Collected again
    // after a change to the tree (TreeChanged).
    std::vector<Component*> lateUpdates_;
    std::uint64_t treeRevision_ = 0;
    std::uint64_t lateUpdatesRevision_ = ~std::uint64_t{0};
    // Template instances with their overrides merged in, by instance node (asset nodes stay
    // put while the asset library lives); components read their fields here.
    std::map<const boost::json::object*, boost::json::value> mergedElements_;
    bool invalidated_ = true;
    bool wholeScreen_ = true;
    // A component was enabled and has not started: RunStarts has work (else it skips the walk).
    bool startsPending_ = false;
    bool invalidatedInFrame_ = false;  // changed during the frame in progress
    std::vector<Rect> dirtyRects_;
};

}  // namespace tally
