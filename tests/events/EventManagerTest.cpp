#include <gtest/gtest.h>

#include <cmath>

#include "events/EventManager.h"
#include "events/EventProbes.h"
#include "events/EventsComponents.h"

namespace tally::test {
namespace {

using Lines = std::vector<std::string>;

class EventManagerTest : public ::testing::Test {
protected:
    EventManagerTest() {
        RegisterEventsComponents(tp.registry);
        RegisterProbes(tp.registry, journal);
        screen = tp.MakeScreen();
        loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
    }
    void Load(std::string_view json) {
        ASSERT_TRUE(screen->LoadJson(boost::json::parse(json), "test.json"));
    }
    Lines SendLines() {
        Lines out;
        for (const auto& l : tp.sink.Texts(LogLevel::Info))
            if (l.rfind("Send event ", 0) == 0) out.push_back(l);
        return out;
    }

    TestPlatform tp;
    Journal journal;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<FrameLoop> loop;
};

// Listeners on the first root, one of them on an inactive child; the bus on a later root; the
// sender last. Two events posted before the bus's late update arrive in that frame, in order.
TEST_F(EventManagerTest, DeliversInPostingOrderToListenersInTreeOrder) {
    Load(R"({"roots": [
        {"name": "A", "components": [{"type": "ProbeListener", "name": "L1"}],
         "children": [{"name": "Hidden", "active": false,
                       "components": [{"type": "ProbeListener", "name": "L2"}]}]},
        {"name": "Bus", "components": [{"type": "EventManager"}]},
        {"name": "S", "components": [{"type": "ProbeSender"}]}]})");
    auto* sender = FindFirst<ProbeSender>(*screen, "/S");
    loop->RunFrame();
    sender->Send("first");
    sender->Send("second");
    EXPECT_TRUE(journal.lines.empty()) << "delivery is never synchronous with the raise";
    loop->RunFrame();
    EXPECT_EQ(journal.lines, (Lines{"L1:first", "L2:first", "L1:second", "L2:second"}));
    EXPECT_EQ(SendLines(), (Lines{"Send event first", "Send event second"}));
}

// Frames run on demand: a posted event asks for the frame that delivers it, and once it is
// delivered the loop asks for nothing more.
TEST_F(EventManagerTest, APostedEventAsksForTheFrameThatDeliversIt) {
    Load(R"({"roots": [
        {"name": "A", "components": [{"type": "ProbeListener", "name": "L"}]},
        {"name": "Bus", "components": [{"type": "EventManager"}]},
        {"name": "S", "components": [{"type": "ProbeSender"}]}]})");
    auto* sender = FindFirst<ProbeSender>(*screen, "/S");
    for (int i = 0; i < 5 && !std::isinf(loop->NextDue(1.0 / 60)); ++i) loop->RunFrame();
    ASSERT_TRUE(std::isinf(loop->NextDue(1.0 / 60)));
    sender->Send("tap");
    EXPECT_FALSE(std::isinf(loop->NextDue(1.0 / 60))) << "the event would wait for other work";
    for (int i = 0; i < 5 && !std::isinf(loop->NextDue(1.0 / 60)); ++i) loop->RunFrame();
    EXPECT_EQ(journal.lines, (Lines{"L:tap"}));
    EXPECT_TRUE(std::isinf(loop->NextDue(1.0 / 60)));
}

TEST_F(EventManagerTest, FindsRootsInOrderEachBeforeItsDescendants) {
    Load(R"({"roots": [
        {"name": "R1", "components": [{"type": "ProbeListener", "name": "a"}],
         "children": [{"name": "C", "components": [{"type": "ProbeListener", "name": "b"}],
                       "children": [{"name": "D", "components": [{"type": "ProbeListener", "name": "c"}]}]},
                      {"name": "E", "components": [{"type": "ProbeListener", "name": "d"}]}]},
        {"name": "R2", "active": false, "components": [{"type": "ProbeListener", "name": "e"},
                                                        {"type": "EventManager"},
                                                        {"type": "ProbeSender"}]},
        {"name": "R3", "components": [{"type": "EventManager"}, {"type": "ProbeSender"}]}]})");
    // The bus on the inactive root never wakes; the one on R3 finds everything.
    auto* bus = FindFirst<EventManager>(*screen, "/R3");
    ASSERT_EQ(bus->Listeners().size(), 5u);
    EXPECT_EQ(bus->Senders().size(), 2u);
    FindFirst<ProbeSender>(*screen, "/R3")->Send("x");
    loop->RunFrame();
    EXPECT_EQ(journal.lines, (Lines{"a:x", "b:x", "c:x", "d:x", "e:x"}));
}

// A listener that throws: the event being delivered is lost for the listeners behind it, the
// events queued behind it arrive next frame, and the rest of the frame still runs.
TEST_F(EventManagerTest, AFailingListenerEndsDeliveryUntilTheNextFrame) {
    Load(R"({"roots": [
        {"name": "Bus", "components": [{"type": "EventManager"}]},
        {"name": "L", "components": [{"type": "ProbeListener", "name": "L1", "throwOn": "boom"},
                                      {"type": "ProbeListener", "name": "L2"}]},
        {"name": "S", "components": [{"type": "ProbeSender"}]},
        {"name": "T", "components": [{"type": "ProbeTicker"}]}]})");
    auto* sender = FindFirst<ProbeSender>(*screen, "/S");
    loop->RunFrame();
    journal.lines.clear();
    for (const char* key : {"a", "boom", "c", "d"}) sender->Send(key);

    loop->RunFrame();
    EXPECT_EQ(journal.lines, (Lines{"L1:a", "L2:a", "L1:boom", "tick"}));
    EXPECT_EQ(tp.sink.Count(LogLevel::Warning, "Exception in EventManager.LateUpdate on /Bus"), 1);
    EXPECT_EQ(FindFirst<EventManager>(*screen, "/Bus")->QueuedCount(), 2u);

    journal.lines.clear();
    loop->RunFrame();
    EXPECT_EQ(journal.lines, (Lines{"L1:c", "L2:c", "L1:d", "L2:d", "tick"}));
    EXPECT_EQ(SendLines(),
              (Lines{"Send event a", "Send event boom", "Send event c", "Send event d"}));
}

// The bus found its listeners at creation; one whose element is destroyed and freed later is
// skipped, never called through a dangling pointer.
TEST_F(EventManagerTest, AListenerFreedAfterTheBusFoundItIsSkipped) {
    Load(R"({"roots": [
        {"name": "Bus", "components": [{"type": "EventManager"}]},
        {"name": "A", "components": [{"type": "ProbeListener", "name": "L1"}]},
        {"name": "B", "components": [{"type": "ProbeListener", "name": "L2"}]},
        {"name": "S", "components": [{"type": "ProbeSender"}]}]})");
    auto* sender = FindFirst<ProbeSender>(*screen, "/S");
    loop->RunFrame();
    screen->Destroy(FindFirst<ProbeListener>(*screen, "/B")->GetElement());
    loop->RunFrame();  // frees B and its listener at the end of the frame
    sender->Send("x");
    loop->RunFrame();
    EXPECT_EQ(journal.lines, (Lines{"L1:x"}));
}

TEST_F(EventManagerTest, AnEventPostedDuringDeliveryArrivesInTheSamePassAfterTheQueued) {
    Load(R"({"roots": [
        {"name": "Bus", "components": [{"type": "EventManager"}]},
        {"name": "L", "components": [{"type": "ProbeListener", "name": "L"}]},
        {"name": "S", "components": [{"type": "ProbeSender"}]}]})");
    auto* sender = FindFirst<ProbeSender>(*screen, "/S");
    FindFirst<ProbeListener>(*screen, "/L")->onEvent = [sender](const EventData& d) {
        if (d.Key == "a") sender->Send("reply");
    };
    loop->RunFrame();
    sender->Send("a");
    sender->Send("b");
    loop->RunFrame();
    EXPECT_EQ(journal.lines, (Lines{"L:a", "L:b", "L:reply"}));
}

// Edge cases of who is on the screen: (json, what is logged, what listeners see).
TEST_F(EventManagerTest, SendersWithoutListenerOrWithoutBus) {
    struct Case {
        const char* name;
        const char* json;
        Lines sendLines;
    };
    const Case cases[] = {
        {"no listener: logged, then dropped",
         R"({"roots": [{"name": "Bus", "components": [{"type": "EventManager"}]},
                       {"name": "S", "components": [{"type": "ProbeSender"}]}]})",
         {"Send event k"}},
        {"no bus: dropped at the sender, nothing logged",
         R"({"roots": [{"name": "L", "components": [{"type": "ProbeListener"}]},
                       {"name": "S", "components": [{"type": "ProbeSender"}]}]})",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlatform local;
        Journal j;
        RegisterEventsComponents(local.registry);
        RegisterProbes(local.registry, j);
        auto s = local.MakeScreen();
        FrameLoop frames(*s, local.dispatcher, local.preferences);
        ASSERT_TRUE(s->LoadJson(boost::json::parse(c.json), "test.json"));
        auto* sender = FindFirst<ProbeSender>(*s, "/S");
        frames.RunFrame();
        EXPECT_EQ(sender->PostEvent.HandlerCount(), c.sendLines.empty() ? 0u : 1u);
        sender->Send("k");
        frames.RunFrame();
        frames.RunFrame();
        EXPECT_EQ(local.sink.Count(LogLevel::Info, "Send event "),
                  static_cast<int>(c.sendLines.size()));
        EXPECT_TRUE(j.lines.empty());
        if (auto* bus = FindFirst<EventManager>(*s, "/Bus")) {
            EXPECT_EQ(bus->QueuedCount(), 0u);
        }
    }
}

TEST_F(EventManagerTest, AListenerMadeAfterTheBusIsNeverCalledAndPayloadsPassUntouched) {
    Load(R"({"roots": [
        {"name": "Bus", "components": [{"type": "EventManager"}]},
        {"name": "L", "components": [{"type": "ProbeListener", "name": "early"}]},
        {"name": "S", "components": [{"type": "ProbeSender"}]}]})");
    Element& late = screen->AddRoot("Late");
    late.AddComponent<ProbeListener>(&journal);
    screen->StartElement(late);
    auto payload = std::make_shared<const int>(42);
    FindFirst<ProbeSender>(*screen, "/S")->SendWithPayload("p", payload);
    FindFirst<ProbeSender>(*screen, "/S")->Send("");
    loop->RunFrame();
    EXPECT_EQ(journal.lines, (Lines{"early:p", "early:"}));
    auto* early = FindFirst<ProbeListener>(*screen, "/L");
    EXPECT_EQ(early->payloads[0], payload);
    EXPECT_EQ(early->payloads[1], nullptr);
    EXPECT_EQ(SendLines(), (Lines{"Send event p", "Send event "}));
}

// Every Awake of a load runs before any OnEnable, so a sender that raises as soon as it is
// enabled reaches the bus even when it comes before the bus in the tree.
TEST_F(EventManagerTest, AnEventRaisedWhenTheScreenIsEnabledIsNotLost) {
    Load(R"({"roots": [
        {"name": "Popups", "components": [{"type": "ProbeSender", "onEnable": ["PopupRate"]}]},
        {"name": "L", "components": [{"type": "ProbeListener", "name": "L"}]},
        {"name": "Bus", "components": [{"type": "EventManager"}]}]})");
    loop->RunFrame();
    EXPECT_EQ(journal.lines, (Lines{"L:PopupRate"}));
}

TEST_F(EventManagerTest, ASenderOutlivingTheBusDropsItsEvents) {
    Load(R"({"roots": [
        {"name": "Bus", "components": [{"type": "EventManager"}]},
        {"name": "S", "components": [{"type": "ProbeSender"}]}]})");
    screen->Destroy(*screen->FindByPath("/Bus"));
    loop->RunFrame();
    FindFirst<ProbeSender>(*screen, "/S")->Send("after");
    loop->RunFrame();
    EXPECT_EQ(tp.sink.Count(LogLevel::Info, "Send event"), 0);
}

}  // namespace
}  // namespace tally::test
