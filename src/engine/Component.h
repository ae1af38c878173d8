#pragma once
// Component: behaviour attached to an element. The lifecycle, in order:
//   Configure  reads the component's fields from the screen asset (references resolved)
//   Awake      the creation step: once, the first time the element is active in the tree
//   OnEnable   each time the element becomes active in the tree (and the component enabled)
//   Start      once, before the component's first LateUpdate
//   LateUpdate once per frame while active and enabled
//   OnDisable  each time it stops being active (deactivated, destroyed, screen unloaded)
//   OnDestroy  once, when its element is freed at the end of the frame, if Awake ran
// A screen load and a template instance run every Awake of the subtree in tree order, then
// every OnEnable. Every component object exists from load, active or not, so searches find it.
// An exception thrown by a hook is logged as a warning naming the component and the hook, and
// ends that hook only. UI thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tally {

class Element;
class Screen;
class Fields;
class Dispatcher;
struct Platform;
class Log;

// The argument an authored action binding passes to a method.
using ActionArg = std::variant<std::monostate, bool, int, double, std::string>;
using Action = std::function<void(const ActionArg&)>;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual std::string_view TypeName() const = 0;

    Element& GetElement() const { return *element_; }
    Screen& GetScreen() const;
    const Platform& GetPlatform() const;
    Log& GetLog() const;
    Dispatcher& GetDispatcher() const;

    // The component's own switch; a disabled component gets no OnEnable or LateUpdate.
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasAwoken() const { return awoken_; }
    bool HasStarted() const { return started_; }

    // A method that authored bindings (a button's on-click list) may call by name.
    const Action* FindAction(std::string_view name) const;

protected:
    friend class Screen;
    friend class Element;
    virtual void Configure(Fields& fields);
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A component without a LateUpdate of its own is called once and then left out: the
    // frame loop calls only those that do something each frame.
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    void RegisterAction(std::string name, Action action);
    void RegisterAction(std::string name, std::function<void()> action);

private:
    Element* element_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool isEnabledNow_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool destroyed_ = false;
    bool noLateUpdate_ = false;  // its LateUpdate is the empty one above
    std::map<std::string, Action, std::less<>> actions_;
};

}  // namespace tally

// Declares a component's type name, used by the asset registry and in log lines.
#define TALLY_COMPONENT(Type)                            \
public:                                                  \
    static constexpr std::string_view kTypeName = #Type; \
    std::string_view TypeName() const override {         \
        return kTypeName;                                \
    }
