// The component lifecycle, checked with a probe component that records every call it gets.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "engine/Fields.h"
#include "engine/FindInterfaces.h"
#include "engine/UiPromise.h"
#include "support/TestPlatform.h"

namespace tally {
namespace {

// The registry creates the probes, so a test cannot hand them a recorder; they reach the running
// fixture's list through this pointer. It is null outside a fixture, and Record() then does
// nothing.
std::vector<std::string>* gCalls = nullptr;

// Writes each hook as "id:hook" into one shared list, so a single comparison checks both which
// hooks ran and their order across elements. The two callbacks let a test change the tree from
// inside a hook.
class Probe : public Component {
    TALLY_COMPONENT(Probe)
public:
    std::string id;
    std::function<void()> onLateUpdate;
    std::function<void()> onEnable;
    bool throwInAwake = false;

protected:
    void Configure(Fields& f) override {
        // Without an id the element's name is used, which is why the trees below can leave it out
        // and still read as "a:Awake".
        id = f.String("id", GetElement().Name());
        throwInAwake = f.Bool("throwInAwake", false);
    }
    void Awake() override {
        // Recorded before the throw, so a hook that fails still shows up in the list.
        Record("Awake");
        if (throwInAwake) throw std::runtime_error("boom");
    }
    void OnEnable() override {
        Record("OnEnable");
        if (onEnable) onEnable();
    }
    void Start() override { Record("Start"); }
    void LateUpdate() override {
        Record("LateUpdate");
        if (onLateUpdate) onLateUpdate();
    }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

private:
    void Record(const char* hook) {
        if (gCalls) gCalls->push_back(id + ":" + hook);
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest() {
        gCalls = &calls;
        // Has to come before any load, or "Probe" would be reported as an unknown component type.
        tp.registry.Register<Probe>();
    }
    // Runs before the members are destroyed, so hooks called while the screen is torn down record
    // nothing, and no pointer to calls outlives the fixture.
    ~LifecycleTest() override { gCalls = nullptr; }

    Screen& Load(const std::string& text) {
        screen = tp.MakeScreen();
        // EXPECT and not ASSERT, since ASSERT can only be used in functions that return nothing.
        // Faults inside an asset are logged but do not make LoadJson fail, so tests with bad data
        // can load through here too.
        EXPECT_TRUE(screen->LoadJson(boost::json::parse(text), "test.json"));
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
        return *screen;
    }
    // The path must exist and its element must hold a Probe, because nothing is checked. Inactive
    // elements are found as well.
    Probe& P(const std::string& path) { return *screen->FindByPath(path)->GetComponent<Probe>(); }
    // Returns the calls so far and empties the list, so each comparison covers only what happened
    // since the last one.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    test::TestPlatform tp;
    std::unique_ptr<Screen> screen;
    // Refers to screen and is declared after it, so it is destroyed first.
    std::unique_ptr<FrameLoop> loop;
};

// root: a, b (inactive, with child c), d
const char* kTree = R"({"roots": [
  {"name": "root", "components": [{"type": "Probe"}], "children": [
    {"name": "a", "components": [{"type": "Probe"}]},
    {"name": "b", "active": false, "components": [{"type": "Probe"}],
     "children": [{"name": "c", "components": [{"type": "Probe"}]}]},
    {"name": "d", "components": [{"type": "Probe"}]}
  ]}]})";

// Two full passes in tree order, parents before children: every Awake, then every OnEnable, both
// before LoadJson returns. Start waits for the first frame, where it comes before any LateUpdate
// and is not repeated in the second. b is inactive and keeps its child c out too.
TEST_F(LifecycleTest, LoadCreatesAllActiveComponentsThenEnablesThem) {
    Load(kTree);
    EXPECT_EQ(Take(), (std::vector<std::string>{"root:Awake", "a:Awake", "d:Awake", "root:OnEnable",
                                                "a:OnEnable", "d:OnEnable"}));
    loop->RunFrame();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"root:Start", "a:Start", "d:Start", "root:LateUpdate",
                                        "a:LateUpdate", "d:LateUpdate"}));
    loop->RunFrame();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"root:LateUpdate", "a:LateUpdate", "d:LateUpdate"}));
}

// The component objects are built and configured at load, as their ids show; what an inactive
// element holds back is Awake and the hooks after it.
TEST_F(LifecycleTest, InactiveComponentsExistAndAreFoundButAreNotCreated) {
    Load(kTree);
    auto found = FindInterfaces::Find<Probe>(*screen);
    std::vector<std::string> ids;
    for (auto* p : found) ids.push_back(p->id);
    EXPECT_EQ(ids, (std::vector<std::string>{"root", "a", "b", "c", "d"}));
    EXPECT_FALSE(P("/root/b").HasAwoken());
    EXPECT_FALSE(P("/root/b/c").HasAwoken());
}

TEST_F(LifecycleTest, AnElementActivatedLaterIsCreatedEnabledAndStartedBeforeItsFirstLateUpdate) {
    Load(kTree);
    loop->RunFrame();
    Take();
    screen->FindByPath("/root/b")->SetActive(true);
    // c follows because its own flag was on all along and only its parent held it back. The calls
    // are made inside SetActive, while Start still waits for the next frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"b:Awake", "c:Awake", "b:OnEnable", "c:OnEnable"}));
    loop->RunFrame();
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"b:Start", "c:Start", "root:LateUpdate", "a:LateUpdate",
                                        "b:LateUpdate", "c:LateUpdate", "d:LateUpdate"}));
    screen->FindByPath("/root/b")->SetActive(false);
    screen->FindByPath("/root/b")->SetActive(true);
    // Switching off and on again repeats only OnDisable and OnEnable; Awake belongs to the first
    // activation.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"b:OnDisable", "c:OnDisable", "b:OnEnable", "c:OnEnable"}));
}

TEST_F(LifecycleTest, AnElementDeactivatedMidWalkGetsNoFurtherCallsThatFrame) {
    Load(kTree);
    loop->RunFrame();
    Take();
    // a is visited before d in the same walk, so d is switched off after the walk has begun but
    // before its turn. Its OnDisable comes at once and its LateUpdate is dropped.
    P("/root/a").onLateUpdate = [&] { screen->FindByPath("/root/d")->SetActive(false); };
    loop->RunFrame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"root:LateUpdate", "a:LateUpdate", "d:OnDisable"}));
}

// The frames keep their list of late updates from one to the next: every switch, between
// frames or thrown by an earlier late update, shows in the calls of the frame after it.
TEST_F(LifecycleTest, EachSwitchShowsInTheNextFramesLateUpdates) {
    Load(kTree);
    loop->RunFrame();
    Take();
    using Calls = std::vector<std::string>;
    P("/root/a").SetEnabled(false);
    EXPECT_EQ(Take(), Calls{"a:OnDisable"});
    loop->RunFrame();
    EXPECT_EQ(Take(), (Calls{"root:LateUpdate", "d:LateUpdate"}));
    P("/root/a").SetEnabled(true);
    loop->RunFrame();
    EXPECT_EQ(Take(), (Calls{"a:OnEnable", "root:LateUpdate", "a:LateUpdate", "d:LateUpdate"}));
    // Switched on by an earlier late update: created and enabled at once, started and updated
    // from the next frame.
    P("/root").onLateUpdate = [&] { screen->FindByPath("/root/b")->SetActive(true); };
    loop->RunFrame();
    P("/root").onLateUpdate = nullptr;
    EXPECT_EQ(Take(), (Calls{"root:LateUpdate", "b:Awake", "c:Awake", "b:OnEnable", "c:OnEnable",
                             "a:LateUpdate", "d:LateUpdate"}));
    loop->RunFrame();
    EXPECT_EQ(Take(), (Calls{"b:Start", "c:Start", "root:LateUpdate", "a:LateUpdate",
                             "b:LateUpdate", "c:LateUpdate", "d:LateUpdate"}));
    // Switched off by an earlier late update: no call that frame, nor after.
    P("/root/a").onLateUpdate = [&] { screen->FindByPath("/root/b")->SetActive(false); };
    loop->RunFrame();
    P("/root/a").onLateUpdate = nullptr;
    EXPECT_EQ(Take(), (Calls{"root:LateUpdate", "a:LateUpdate", "b:OnDisable", "c:OnDisable",
                             "d:LateUpdate"}));
    loop->RunFrame();
    EXPECT_EQ(Take(), (Calls{"root:LateUpdate", "a:LateUpdate", "d:LateUpdate"}));
}

// Built in code or taken away between frames, a component is in or out of the next frame's
// late updates; one freed at the end of a frame is never called again.
TEST_F(LifecycleTest, ElementsAddedOrDestroyedBetweenFramesShowInTheNextFrame) {
    Load(kTree);
    loop->RunFrame();
    Take();
    using Calls = std::vector<std::string>;
    Element& e = screen->FindByPath("/root")->AddChild("e");
    e.AddComponent<Probe>().id = "e";
    screen->StartElement(e);
    loop->RunFrame();
    EXPECT_EQ(Take(), (Calls{"e:Awake", "e:OnEnable", "e:Start", "root:LateUpdate", "a:LateUpdate",
                             "d:LateUpdate", "e:LateUpdate"}));
    screen->Destroy(*screen->FindByPath("/root/a"));
    loop->RunFrame();
    EXPECT_EQ(Take(), (Calls{"root:LateUpdate", "d:LateUpdate", "e:LateUpdate", "a:OnDisable",
                             "a:OnDestroy"}));
    loop->RunFrame();
    EXPECT_EQ(Take(), (Calls{"root:LateUpdate", "d:LateUpdate", "e:LateUpdate"}));
}

TEST_F(LifecycleTest, AnElementDestroyedMidFrameLeavesTheTreeAtOnceAndIsFreedAtTheEnd) {
    Load(kTree);
    loop->RunFrame();
    Take();
    // Looked up beforehand, because a destroyed element can no longer be found by path. The
    // pointer must not be used once the frame has ended and the element is freed.
    Element* d = screen->FindByPath("/root/d");
    P("/root/a").onLateUpdate = [&] {
        screen->Destroy(*d);
        EXPECT_EQ(screen->FindByPath("/root/d"), nullptr);
        // The two left are a and the inactive b, which counts as a child all the same.
        EXPECT_EQ(screen->FindByPath("/root")->ChildCount(), 2u);
    };
    loop->RunFrame();
    EXPECT_EQ(Take(), (std::vector<std::string>{"root:LateUpdate", "a:LateUpdate", "d:OnDisable",
                                                "d:OnDestroy"}));
}

TEST_F(LifecycleTest, NeverCreatedComponentsAreNotDestroyedAndTheScreenTearsDownInOrder) {
    Load(kTree);
    Take();
    // loop still refers to the screen that is gone here, so no frame may run after this line.
    screen.reset();
    // Everything is disabled before the first OnDestroy, so a component can still reach the others
    // while it shuts down. b and c are missing because they never had an Awake to undo.
    EXPECT_EQ(Take(), (std::vector<std::string>{"root:OnDisable", "a:OnDisable", "d:OnDisable",
                                                "root:OnDestroy", "a:OnDestroy", "d:OnDestroy"}));
}

TEST_F(LifecycleTest, AThrowingHookIsLoggedAndTheOthersGoOn) {
    Load(R"({"roots": [{"name": "x", "components": [{"type": "Probe", "throwInAwake": true}]},
                       {"name": "y", "components": [{"type": "Probe"}]}]})");
    // A failed Awake does not take the component out: x still gets its OnEnable, and y is not
    // affected.
    EXPECT_EQ(Take(), (std::vector<std::string>{"x:Awake", "y:Awake", "x:OnEnable", "y:OnEnable"}));
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "Exception in Probe.Awake on /x: boom"), 1);
}

TEST_F(LifecycleTest, TemplatesUnderAnActiveParentAreCreatedAndEnabledBeforeTheCallReturns) {
    Load(kTree);
    Take();
    Template t{"t.json", boost::json::parse(R"({"name": "t", "components": [{"type": "Probe"}],
        "children": [{"name": "u", "components": [{"type": "Probe"}]}]})")};
    Element* inst = screen->Instantiate(t, *screen->FindByPath("/root/a"));
    ASSERT_NE(inst, nullptr);
    // No frame has run since Instantiate, so these calls were made inside it, with the same two
    // passes as a load.
    EXPECT_EQ(Take(), (std::vector<std::string>{"t:Awake", "u:Awake", "t:OnEnable", "u:OnEnable"}));
    EXPECT_EQ(inst->Path(), "/root/a/t");

    // Under the inactive b the new elements are built but get no calls until b is switched on.
    screen->Instantiate(t, *screen->FindByPath("/root/b"));
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, EnablingDuringLoadSeesEveryComponentAlreadyCreated) {
    // The bus-style component subscribes in OnEnable to one that another root creates: the
    // two-phase start means the other's Awake has run, wherever it sits in the tree.
    Load(R"({"roots": [{"name": "first", "components": [{"type": "Probe"}]},
                       {"name": "second", "components": [{"type": "Probe"}]}]})");
    auto log = Take();
    auto pos = [&](const std::string& s) {
        return std::find(log.begin(), log.end(), s) - log.begin();
    };
    EXPECT_LT(pos("second:Awake"), pos("first:OnEnable"));
}

TEST_F(LifecycleTest, BadAssetDataIsReportedWithFilePathAndField) {
    Load(
        R"({"roots": [{"name": "r", "components": [{"type": "NoSuchThing"}, {"type": "Probe", "id": 5},
             {"nope": 1}], "children": [3, {"name": "k", "children": "x"}]}]})");
    EXPECT_EQ(
        tp.sink.Count(LogLevel::Warning, "test.json: /r: unknown component type 'NoSuchThing'"), 1);
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "test.json: /r: field 'id': expected a text"), 1);
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "a component needs a \"type\""), 1);
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "an element must be a JSON object"), 1);
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "/r/k: field 'children': expected an array"), 1);
    // A field of the wrong type is reported and then treated as absent, so the id falls back to
    // the element's name. Loading also goes on past each of the other faults.
    EXPECT_EQ(P("/r").id, "r");
}

TEST_F(LifecycleTest, WorkPostedFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
    Load(kTree);
    loop->RunFrame();
    Take();
    auto task = UiPromise<int>::Make(tp.dispatcher);
    int seen = 0;
    task.Then([&](const int& v) {
        seen = v;
        calls.push_back("continuation");
    });
    // Joining first means Complete() has returned by the next check, so a seen of 0 shows that the
    // continuation waits for the frame and is not merely late. It also runs on the test's own
    // thread, so seen and calls need no lock.
    std::thread([task] { task.Complete(7); }).join();
    EXPECT_EQ(seen, 0);
    loop->RunFrame();
    EXPECT_EQ(seen, 7);
    // First in the list, so the posted work ran before the LateUpdate calls of that frame.
    EXPECT_EQ(Take().front(), "continuation");
}

}  // namespace
}  // namespace tally

namespace tally {
namespace {

class Caller : public Component {
    TALLY_COMPONENT(Caller)
public:
    ActionList calls;

protected:
    void Configure(Fields& f) override { calls = f.Actions("calls"); }
};

class Target : public Component {
    TALLY_COMPONENT(Target)
public:
    Target() {
        // Registered in the constructor, so the method can be found by name as soon as the
        // component exists, even on an element that never awakes. The handler captures this and
        // relies on the component staying where it is.
        RegisterAction("Set", [this](const ActionArg& a) { last = a; });
    }
    ActionArg last;
};

// Each authored call names a target path, a "Type.Method" and an optional argument.
// Element.SetActive addresses the element itself, so it works on Popup, which has no components.
TEST(ActionListTest, AuthoredCallsReachMethodsAndShowOrHideElements) {
    test::TestPlatform tp;
    tp.registry.Register<Caller>();
    tp.registry.Register<Target>();
    auto screen = tp.MakeScreen();
    ASSERT_TRUE(screen->LoadJson(boost::json::parse(R"({"roots": [
      {"name": "T", "components": [{"type": "Target"}]},
      {"name": "Popup", "active": false},
      {"name": "C", "components": [{"type": "Caller", "calls": [
         {"target": "/T", "call": "Target.Set", "arg": 3},
         {"target": "/Popup", "call": "Element.SetActive", "arg": true},
         {"target": "/T", "call": "Target.Missing"}]}]}]})"),
                                 "calls.json"));
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning,
                            "calls.json: /C: field 'calls': no method 'Target.Missing'"),
              1);
    auto* caller = screen->FindByPath("/C")->GetComponent<Caller>();
    // The call to the missing method was reported at load and left out, so two of the three remain
    // and Invoke has nothing unresolved to run into.
    EXPECT_EQ(caller->calls.Size(), 2u);
    caller->calls.Invoke();
    // std::get throws unless the argument is held as an int, so this checks the type of the
    // authored 3 as well as its value.
    EXPECT_EQ(std::get<int>(screen->FindByPath("/T")->GetComponent<Target>()->last), 3);
    EXPECT_TRUE(screen->FindByPath("/Popup")->ActiveSelf());
}

}  // namespace
}  // namespace tally

namespace tally {
namespace {

TEST_F(LifecycleTest, ATemplateInstanceOverridesNameRectAndTheFieldsOfItsComponents) {
    const std::string dir = ::testing::TempDir() + "/tally-templates";
    std::filesystem::create_directories(dir + "/templates");
    // The stream is a temporary that is closed at the end of the statement, so the file is
    // complete before the load reads it.
    std::ofstream(dir + "/templates/card.json") << R"({"name": "Card", "active": false,
        "components": [{"type": "Probe", "id": "fromTemplate", "throwInAwake": false}],
        "children": [{"name": "Inner", "components": [{"type": "Probe", "id": "inner"}]}]})";
    std::ofstream(dir + "/templates/row.json")
        << R"({"name": "Row", "children": [{"template": "templates/card.json"}]})";
    // A platform of its own, made with the test's directory, against which paths such as
    // templates/card.json are resolved. It has its own registry, so Probe is registered again.
    test::TestPlatform local(dir);
    local.registry.Register<Probe>();
    auto s = local.MakeScreen();
    ASSERT_TRUE(s->LoadJson(boost::json::parse(R"({"roots": [{"name": "R", "children": [
        {"template": "templates/card.json", "name": "First", "active": true,
         "components": [{"type": "Probe", "id": "overridden"}, {"type": "Probe", "id": "added"}],
         "children": [{"name": "Inner", "active": false, "components": [{"type": "Probe", "id": "innerOverridden"}]}]},
        {"template": "templates/card.json"},
        {"template": "templates/row.json", "children": [{"name": "Card", "active": true}]}]}]})"),
                            "main.json"));
    Element* first = s->FindByPath("/R/First");
    ASSERT_NE(first, nullptr);
    // The first authored Probe is matched with the template's Probe and changes its id; the second
    // has no partner left and is added. That makes two components, not three.
    ASSERT_EQ(first->Components().size(), 2u);
    EXPECT_EQ(static_cast<Probe*>(first->Components()[0].get())->id, "overridden");
    EXPECT_EQ(static_cast<Probe*>(first->Components()[1].get())->id, "added");
    EXPECT_TRUE(first->ActiveSelf());
    ASSERT_NE(s->FindByPath("/R/First/Inner"), nullptr);
    EXPECT_EQ(s->FindByPath("/R/First")->ChildCount(), 1u)
        << "a child named like the template's merges into it";
    EXPECT_FALSE(s->FindByPath("/R/First/Inner")->ActiveSelf());
    EXPECT_EQ(s->FindByPath("/R/First/Inner")->GetComponent<Probe>()->id, "innerOverridden");
    ASSERT_NE(s->FindByPath("/R/Row/Card"), nullptr);
    // card.json says inactive and row.json leaves that alone; the child named Card under the row
    // in main.json is what turns it on, two levels up from the template.
    EXPECT_TRUE(s->FindByPath("/R/Row/Card")->ActiveSelf())
        << "overrides reach into nested templates";
    // The same template used without overrides keeps its own name, flag and id, so the changes
    // made for First did not leak into the shared template.
    Element* second = s->FindByPath("/R/Card");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->ActiveSelf());
    EXPECT_EQ(second->GetComponent<Probe>()->id, "fromTemplate");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tally
