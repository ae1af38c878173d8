// Frames on demand miss nothing: the same scripted minute of the real app (taps through hit
// testing, OBS's replies and events, a change made in OBS, a dropped connection and a new one)
// runs once on a fixed 60 Hz loop and once on the on-demand loop (frames only when the frame
// loop says one is due, never closer than 1/60 s), both on a fake clock. Both send the same
// requests in the same order and end on the same picture, and the on-demand loop runs far
// fewer frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "ObsState.h"
#include "QtTestApp.h"
#include "engine/Dispatcher.h"
#include "engine/Lifetime.h"
#include "events/SessionCounter.h"
#include "link/IWsClient.h"
#include "link/ServerCommunication.h"
#include "panel/SceneButton.h"
#include "panel/StreamButton.h"
#include "prompts/MarketingPopupsController.h"
#include "screens/StatusPanel.h"
#include "ui/Button.h"
#include "ui/UiSystem.h"

namespace tally::test {
namespace {

constexpr double kLatency = 0.02;  // OBS answers 20 ms after a request
constexpr double kMinute = 60;

struct Delivery {
    double at;
    std::function<void()> deliver;
};

// A pretend OBS (obs-sim's 4.x state and answers) behind a client that never dials: what the
// app sends is answered on the fake clock, what OBS says arrives through the receive queue as
// from a socket's reader.
class ScriptedClient : public IWsClient {
public:
    ScriptedClient(Dispatcher& dispatcher, FakeClock& clock, obssim::ObsState& obs,
                   std::vector<std::string>& requests, std::vector<Delivery>& pending)
        : dispatcher_(&dispatcher),
          clock_(&clock),
          obs_(&obs),
          requests_(&requests),
          pending_(&pending) {
        queue_.SetWaker(dispatcher.Waker());
    }

    UiPromise<WsOutcome> Connect() override {
        auto task = UiPromise<WsOutcome>::Make(*dispatcher_);
        state_ = SocketState::Connecting;
        auto alive = life_.Watch();
        task.Then([this, alive](const WsOutcome&) {
            if (alive) ConnectionOpened.Raise();
        });
        pending_->push_back({clock_->now + kLatency, [this, task, alive]() mutable {
                                 if (!alive) return;
                                 state_ = SocketState::Open;
                                 task.Complete({});
                             }});
        return task;
    }
    UiPromise<WsOutcome> Disconnect() override {
        state_ = SocketState::Closed;
        auto task = UiPromise<WsOutcome>::Make(*dispatcher_);
        task.Complete({});
        return task;
    }
    bool IsConnecting() const override { return state_ == SocketState::Connecting; }
    bool IsConnectionOpen() const override { return state_ == SocketState::Open; }
    void Send(std::string message) override {
        requests_->push_back(message);
        auto result = obs_->Handle(message, Now());
        std::vector<std::string> out = result.events;
        if (result.reply) out.push_back(*result.reply);
        for (auto& text : out) Arrive(std::move(text));
    }
    ReceiveQueue& receiveQueue() override { return queue_; }
    void Detach() override {
        life_.End();
        ConnectionOpened.Clear();
        ConnectionFailed.Clear();
    }

    // What OBS says on its own (an event), after the usual latency.
    void Arrive(std::string text) {
        auto alive = life_.Watch();
        pending_->push_back({clock_->now + kLatency, [this, alive, text]() mutable {
                                 if (alive) queue_.enqueue(std::move(text));
                             }});
    }
    // The socket breaks, as a reader's failure does: only the state changes.
    void Drop() { state_ = SocketState::Aborted; }
    obssim::Clock::time_point Now() const {
        return obssim::Clock::time_point(std::chrono::duration_cast<obssim::Clock::duration>(
            std::chrono::duration<double>(clock_->now)));
    }

private:
    Dispatcher* dispatcher_;
    FakeClock* clock_;
    obssim::ObsState* obs_;
    std::vector<std::string>* requests_;
    std::vector<Delivery>* pending_;
    ReceiveQueue queue_;
    SocketState state_ = SocketState::None;
    Lifetime life_;
};

template <typename T>
Element* FindWith(Element& element, const std::function<bool(T&)>& pick = {}) {
    if (auto* c = element.GetComponent<T>(); c && c->IsActiveAndEnabled() && (!pick || pick(*c)))
        return &element;
    for (const auto& child : element.Children())
        if (Element* e = FindWith<T>(*child, pick)) return e;
    return nullptr;
}

struct ScriptedMinute {
    OffscreenApp o;
    obssim::ObsState obs;
    std::vector<std::string> requests;
    std::vector<Delivery> pending;
    std::vector<ScriptedClient*> clients;
    ServerCommunication* session = nullptr;

    ScriptedMinute() {
        // Not the first run, and the popups of the first runs have been seen.
        SessionCounter::ResetClassState();
        o.app->Preferences().SetInt(SessionCounter::prefsKey, 5);
        o.app->Preferences().SetInt(MarketingPopupsController::kInfoShownKey, 1);
        o.app->Preferences().SetInt(MarketingPopupsController::kRatedKey, 1);
        EXPECT_TRUE(o.app->LoadScreen());
        session = o.app->GetScreen()
                      .FindByPath("/Main/ServerCommunication")
                      ->GetComponent<ServerCommunication>();
        session->SetClientFactory([this](const std::string&) {
            auto client = std::make_unique<ScriptedClient>(o.app->Dispatch(), o.clock, obs,
                                                           requests, pending);
            clients.push_back(client.get());
            return client;
        });
    }

    Element& Find(const std::function<Element*(Element&)>& find) {
        for (const auto& root : o.app->GetScreen().Roots())
            if (Element* e = find(*root)) return *e;
        throw std::runtime_error("no such element on the screen");
    }
    void TapOn(Element& e) {
        o.app->Ui().LayoutNow();
        Rect r = e.WorldRect();
        o.app->Ui().QueueTap(
            {r.x + r.width / 2, o.app->Ui().ScreenSize().y - (r.y + r.height / 2)});
    }
    void TapConnect() { TapOn(*o.app->GetScreen().FindByPath("/Connect/Dialog/ConnectButton")); }
    void TapScene(int index) {
        TapOn(Find([index](Element& root) {
            return FindWith<SceneButton>(root,
                                         [index](SceneButton& b) { return b.index == index; });
        }));
    }
    void TapStream() {
        TapOn(Find([](Element& root) { return FindWith<StreamButton>(root); }));
    }
    // A second client switches the scene in OBS: OBS announces it to the app.
    void SceneSwitchedInObs(const std::string& scene) {
        boost::json::object request{{"request-type", "SetCurrentScene"},
                                    {"message-id", "other-client"},
                                    {"scene-name", scene}};
        auto result = obs.Handle(boost::json::serialize(request), clients.back()->Now());
        for (auto& event : result.events) clients.back()->Arrive(event);
    }

    // The minute's script: what happens when, on the fake clock.
    std::vector<Delivery> Script() {
        return {
            {1.0, [this] { TapConnect(); }},
            {1.5, [this] { o.app->SaveFrame("/tmp/h20f-dbg.png"); }},
            {5.0, [this] { TapScene(1); }},
            {8.0, [this] { TapStream(); }},
            {12.0, [this] { SceneSwitchedInObs(obs.scenes[2]); }},
            {20.0, [this] { TapStream(); }},
            {30.0, [this] { clients.back()->Drop(); }},
            {35.0, [this] { TapConnect(); }},
            {50.0, [this] { TapScene(0); }},
        };
    }

    // Runs everything due at or before `t` (script steps and OBS's messages), in time order.
    void DeliverUpTo(double t, std::vector<Delivery>& script) {
        for (;;) {
            auto next = [](std::vector<Delivery>& list) {
                return std::min_element(list.begin(), list.end(),
                                        [](auto& a, auto& b) { return a.at < b.at; });
            };
            auto s = next(script);
            auto p = next(pending);
            bool takeScript =
                s != script.end() && s->at <= t && (p == pending.end() || s->at <= p->at);
            bool takePending = !takeScript && p != pending.end() && p->at <= t;
            if (!takeScript && !takePending) return;
            auto& list = takeScript ? script : pending;
            auto it = takeScript ? s : p;
            Delivery d = std::move(*it);
            list.erase(it);
            d.deliver();
        }
    }
    double EarliestDelivery(const std::vector<Delivery>& script) const {
        double t = std::numeric_limits<double>::infinity();
        for (const auto& d : script) t = std::min(t, d.at);
        for (const auto& d : pending) t = std::min(t, d.at);
        return t;
    }

    void RunFixed60Hz() {
        auto script = Script();
        for (int frame = 1; frame <= kMinute * 60; ++frame) {
            double t = frame / 60.0;
            o.clock.now = t;
            DeliverUpTo(t, script);
            o.app->RunFrame();
        }
    }

    void RunOnDemand() { RunOnDemandUntil(kMinute, Script()); }
    void RunOnDemandUntil(double end, std::vector<Delivery> script) {
        FrameLoop& loop = o.app->Loop();
        o.app->Ui().SetMinPaintInterval(1.0 / 60);  // as the window's driver sets it
        for (;;) {
            double due = loop.NextDue(1.0 / 60);
            double delivery = EarliestDelivery(script);
            double t = std::min(due, delivery);
            if (t > end) break;
            o.clock.now = std::max(o.clock.now, t);
            if (delivery <= due)
                DeliverUpTo(o.clock.now, script);  // may wake the loop: look again
            else
                o.app->RunFrame();
        }
        o.clock.now = end;
    }

    // The requests without their message ids, with a run of the same request (the 0.3 s poll
    // while nothing else happens) counted once: the two loops poll at slightly different
    // instants, so the number of polls between two taps may differ by one.
    std::vector<std::string> Story() const {
        std::vector<std::string> story;
        for (const auto& text : requests) {
            boost::json::object request = boost::json::parse(text).as_object();
            request.erase("message-id");
            std::string line = boost::json::serialize(request);
            if (std::find(story.end() - std::min<std::ptrdiff_t>(story.size(), 12), story.end(),
                          line) == story.end())
                story.push_back(line);
        }
        return story;
    }
    int Count(const std::string& type) const {
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](auto& t) {
            return t.find("\"" + type + "\"") != std::string::npos;
        }));
    }
};

TEST(OnDemandLoopTest, AScriptedMinuteSendsTheSameRequestsAndEndsOnTheSamePicture) {
    ScriptedMinute fixed;
    fixed.RunFixed60Hz();
    ScriptedMinute onDemand;
    onDemand.RunOnDemand();

    // The script did what it says, on both loops.
    for (ScriptedMinute* run : {&fixed, &onDemand}) {
        EXPECT_EQ(run->clients.size(), 2u);
        EXPECT_TRUE(run->session->IsConnected());
        EXPECT_EQ(run->Count("SetCurrentScene"), 2);
        EXPECT_EQ(run->Count("StartStreaming"), 1);
        EXPECT_EQ(run->Count("StopStreaming"), 1);
        EXPECT_GT(run->Count("GetStreamingStatus"), 150);  // polled every 0.3 s while connected
        EXPECT_EQ(run->obs.currentScene, run->obs.scenes[0]);
    }
    EXPECT_EQ(onDemand.Story(), fixed.Story());
    EXPECT_NEAR(onDemand.Count("GetStreamingStatus"), fixed.Count("GetStreamingStatus"),
                fixed.Count("GetStreamingStatus") / 10);
    EXPECT_TRUE(onDemand.o.app->Frame() == fixed.o.app->Frame())
        << "the on-demand loop ends on another picture";

    // On demand, frames come only for the poll, what answers it, and the script's moments.
    EXPECT_EQ(fixed.o.app->Loop().FrameCount(), 3600);
    EXPECT_LT(onDemand.o.app->Loop().FrameCount(), 3600 / 3);
}

// Connected and idle, a poll costs the frames that send it and take its replies, nothing
// more: a change a frame paints (OBS's CPU figure moves every poll) and replies that change
// nothing on the screen ask for no empty frame after them.
TEST(OnDemandLoopTest, AnIdlePollCostsOnlyTheFramesThatSendItAndTakeItsReplies) {
    ScriptedMinute run;
    std::vector<Delivery> script{{1.0, [&run] { run.TapConnect(); }}};
    for (int i = 0; i < 200; ++i)
        script.push_back({1.05 + 0.1 * i, [&run, i] { run.obs.cpuUsage = 1 + 0.5 * (i % 20); }});
    run.RunOnDemandUntil(5, script);
    ASSERT_TRUE(run.session->IsConnected());
    const long frames0 = run.o.app->Loop().FrameCount();
    const long paints0 = run.o.app->Ui().PaintCount();
    const int polls0 = run.Count("GetStreamingStatus");
    run.RunOnDemandUntil(20, script);
    const long frames = run.o.app->Loop().FrameCount() - frames0;
    const long paints = run.o.app->Ui().PaintCount() - paints0;
    const int polls = run.Count("GetStreamingStatus") - polls0;

    EXPECT_NEAR(polls, 15 / StatusPanel::updateDelay, 3);
    EXPECT_GE(paints, polls - 1) << "the status strip shows each poll's CPU figure";
    // The tick that sends the poll (and paints), the replies, the replies to what they asked.
    EXPECT_LE(frames, 3 * polls + 2) << frames << " frames for " << polls << " polls";
}

// Idle and unconnected, nothing asks for a frame: the loop sleeps until something happens,
// and input, a message or posted work wakes it through the handler at once.
TEST(OnDemandLoopTest, AnIdleUnconnectedAppSleepsUntilInputOrPostedWork) {
    ScriptedMinute run;
    int wakes = 0;
    run.o.app->Dispatch().SetWakeHandler([&wakes] { ++wakes; });
    FrameLoop& loop = run.o.app->Loop();
    // Frames while something is due (the start, the session minute), then none.
    for (int i = 0; i < 20 && !std::isinf(loop.NextDue(1.0 / 60)); ++i) {
        run.o.clock.now = loop.NextDue(1.0 / 60);
        run.o.app->RunFrame();
    }
    ASSERT_TRUE(std::isinf(loop.NextDue(1.0 / 60))) << "the connect dialog keeps asking for frames";
    run.o.clock.Advance(100);
    EXPECT_TRUE(std::isinf(loop.NextDue(1.0 / 60)));

    wakes = 0;
    run.TapConnect();  // input
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(loop.NextDue(1.0 / 60), run.o.clock.now);
    run.o.app->RunFrame();

    std::thread worker([&run] { run.o.app->Dispatch().Post([] {}); });  // another thread
    worker.join();
    EXPECT_GE(wakes, 2);
    EXPECT_EQ(loop.NextDue(1.0 / 60), run.o.clock.now);
    run.o.app->Dispatch().SetWakeHandler(nullptr);
}

}  // namespace
}  // namespace tally::test
