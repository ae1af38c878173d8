// The app's frame loop as it really runs: the real clock, frames on demand inside Qt's event
// loop (the FrameDriver the desktop app uses), the real main screen connected to obs-sim,
// painting offscreen at the window's pace.
//   Tap to request: a tap queued as the window queues it, until the request it makes is handed
//     to the link (the client's Send), median; the app idle in between, as a user's taps find it.
//   Request to reply: a request handed to the session until its reply has been handled on the UI
//     thread (the session's MessageReceived), through the loop, against obs-sim answering at
//     once, the app idle in between; baseline in the same run: the bare socket round trip of a
//     synchronous Beast client (write, read, Boost.JSON parse) against the same server, with
//     the same pause before each (a wake-up after an idle spell costs more than a round trip
//     back to back) and the same socket options.
//   Frame at the real pace: every frame the connected main screen runs while it polls every
//     0.3 s, for TALLY_PACE_SECONDS (10 by default) of real time: p50 and p99 of the frame time,
//     and the median and p90 of the frames that painted.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <boost/json/parse.hpp>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "ObsSimServer.h"
#include "app/App.h"
#include "app/FrameDriver.h"
#include "events/SessionCounter.h"
#include "link/ObsProtocolClient.h"
#include "link/ServerCommunication.h"
#include "panel/SceneButton.h"
#include "prompts/MarketingPopupsController.h"
#include "support/OffscreenBenchmarkMain.h"

namespace tally {
namespace {

using Steady = std::chrono::steady_clock;

double Seconds(Steady::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    auto i = static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(i, samples.size() - 1)];
}

// The link's real client for obs-sim, with the moment each message was handed to it noted.
class NotingClient : public IWsClient {
public:
    explicit NotingClient(std::unique_ptr<IWsClient> inner) : inner_(std::move(inner)) {
        inner_->ConnectionOpened.Add([this] { ConnectionOpened.Raise(); });
        inner_->ConnectionFailed.Add([this] { ConnectionFailed.Raise(); });
    }
    UiPromise<WsOutcome> Connect() override { return inner_->Connect(); }
    UiPromise<WsOutcome> Disconnect() override { return inner_->Disconnect(); }
    bool IsConnecting() const override { return inner_->IsConnecting(); }
    bool IsConnectionOpen() const override { return inner_->IsConnectionOpen(); }
    void Send(std::string message) override {
        if (onSend) onSend(message);
        inner_->Send(std::move(message));
    }
    void SendBatch(std::vector<std::string> messages) override {
        if (onSend)
            for (const auto& message : messages) onSend(message);
        inner_->SendBatch(std::move(messages));
    }
    ReceiveQueue& receiveQueue() override { return inner_->receiveQueue(); }
    std::string SelectedSubprotocol() const override { return inner_->SelectedSubprotocol(); }
    std::optional<int> ServerCloseCode() const override { return inner_->ServerCloseCode(); }
    void Detach() override {
        onSend = nullptr;
        ConnectionOpened.Clear();
        ConnectionFailed.Clear();
        inner_->Detach();
    }
    std::function<void(const std::string&)> onSend;

private:
    std::unique_ptr<IWsClient> inner_;
};

// The app with its own frame driver, on the real clock, connected to obs-sim.
struct LiveRig {
    LiveRig() {
        AppOptions options;
        options.prefsDir = prefs.path().toStdString();
        options.logSink = &sink;
        app = std::make_unique<App>(options);
        SessionCounter::ResetClassState();
        app->Preferences().SetInt(SessionCounter::prefsKey, 5);
        app->Preferences().SetInt(MarketingPopupsController::kInfoShownKey, 1);
        app->Preferences().SetInt(MarketingPopupsController::kRatedKey, 1);
        obssim::SimOptions o;
        o.port = 0;
        sim = std::make_unique<obssim::ObsSimServer>(o);
        sim->Start();
        // The connect dialog filled in as a user left it; the user taps Connect.
        app->Preferences().SetString("server.ip", "127.0.0.1");
        app->Preferences().SetString("server.port", std::to_string(sim->Port()));
        app->LoadScreen();
        driver = std::make_unique<FrameDriver>(*app);
        driver->Start();
        session = app->GetScreen()
                      .FindByPath("/Main/ServerCommunication")
                      ->GetComponent<ServerCommunication>();
        session->SetClientFactory([this](const std::string& url) {
            auto c = std::make_unique<NotingClient>(MakeObsClient(
                url, std::nullopt, app->GetLog(), app->Dispatch(), app->GetPlatform().clock));
            client = c.get();
            return c;
        });
        RunFor(0.2);
        app->Ui().QueueTap(Centre(*app->GetScreen().FindByPath("/Connect/Dialog/ConnectButton")));
        RunFor(5.0, [this] { return session->IsConnected(); });
        RunFor(0.5);  // the first replies fill the grid and the status strip
    }
    ~LiveRig() {
        driver.reset();
        app.reset();
    }
    // Runs Qt's event loop (and so the app's frames) until `done` or `seconds` passed.
    bool RunFor(double seconds, const std::function<bool()>& done = {}) {
        if (!done) {
            // Nothing to look at meanwhile: the event loop sleeps as the app's own does, woken
            // only by what the app asks for, until the time is up.
            QEventLoop loop;
            QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), Qt::PreciseTimer,
                               &loop, &QEventLoop::quit);
            loop.exec();
            return false;
        }
        auto end = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                       std::chrono::duration<double>(seconds));
        // Sleeps in the event loop (a 1 ms tick bounds each wait); processEvents with a time
        // limit would spin instead and take a core from the app's own threads.
        QTimer tick;
        tick.start(1);
        while (Steady::now() < end) {
            if (done && done()) return true;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return done && done();
    }
    Element* FindScene(Element& e, int index) {
        if (auto* b = e.GetComponent<SceneButton>();
            b && b->IsActiveAndEnabled() && b->index == index)
            return &e;
        for (const auto& child : e.Children())
            if (Element* found = FindScene(*child, index)) return found;
        return nullptr;
    }
    Vec2 Centre(const Element& e) {
        app->Ui().LayoutNow();
        Rect r = e.WorldRect();
        return {r.x + r.width / 2, app->Ui().ScreenSize().y - (r.y + r.height / 2)};
    }
    Vec2 SceneButtonCentre(int index) {
        for (const auto& root : app->GetScreen().Roots())
            if (Element* e = FindScene(*root, index)) return Centre(*e);
        return {-1, -1};
    }

    QTemporaryDir prefs;
    MemoryLogSink sink{false};
    std::unique_ptr<App> app;
    std::unique_ptr<FrameDriver> driver;
    std::unique_ptr<obssim::ObsSimServer> sim;
    ServerCommunication* session = nullptr;
    NotingClient* client = nullptr;
};

void BM_TapToRequestHandedToLink(benchmark::State& state) {
    LiveRig rig;
    if (!rig.session->IsConnected()) return state.SkipWithError("could not connect to obs-sim");
    std::vector<double> samples;
    int scene = 0;
    for (auto _ : state) {
        rig.RunFor(0.03);  // idle: the loop sleeps between taps
        Vec2 at = rig.SceneButtonCentre(scene);
        scene = (scene + 1) % 2;
        std::optional<Steady::time_point> sent;
        rig.client->onSend = [&sent](const std::string& text) {
            if (!sent && text.find("SetCurrentScene") != std::string::npos) sent = Steady::now();
        };
        auto start = Steady::now();
        rig.app->Ui().QueueTap(at);
        if (!rig.RunFor(1.0, [&] { return sent.has_value(); }))
            return state.SkipWithError("the tap sent no request");
        rig.client->onSend = nullptr;
        double latency = Seconds(*sent - start);
        samples.push_back(latency);
        state.SetIterationTime(latency);
    }
    state.counters["median_us"] = 1e6 * Percentile(samples, 0.5);
    state.counters["p90_us"] = 1e6 * Percentile(samples, 0.9);
}
BENCHMARK(BM_TapToRequestHandedToLink)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

// Baseline: a bare synchronous Beast client's round trip against the same obs-sim.
void BM_BareSocketRoundTrip(benchmark::State& state) {
    namespace net = boost::asio;
    namespace websocket = boost::beast::websocket;
    obssim::SimOptions o;
    o.port = 0;
    obssim::ObsSimServer sim(o);
    sim.Start();
    net::io_context ioc;
    websocket::stream<net::ip::tcp::socket> ws(ioc);
    ws.next_layer().connect({net::ip::make_address("127.0.0.1"), sim.Port()});
    ws.next_layer().set_option(net::ip::tcp::no_delay(true));  // as the link's client
    ws.handshake("127.0.0.1", "/");
    ws.text(true);
    std::vector<double> samples;
    int id = 0;
    for (auto _ : state) {
        std::string request =
            R"({"request-type":"GetStats","message-id":"b)" + std::to_string(id++) + R"("})";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // idle, as the app's row
        auto start = Steady::now();
        ws.write(net::buffer(request));
        boost::beast::flat_buffer buffer;
        ws.read(buffer);
        auto reply = boost::json::parse(boost::beast::buffers_to_string(buffer.data()));
        benchmark::DoNotOptimize(reply);
        double latency = Seconds(Steady::now() - start);
        samples.push_back(latency);
        state.SetIterationTime(latency);
    }
    state.counters["median_us"] = 1e6 * Percentile(samples, 0.5);
    ws.close(websocket::close_code::normal);
}
BENCHMARK(BM_BareSocketRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_RequestToReplyThroughAppLoop(benchmark::State& state) {
    LiveRig rig;
    if (!rig.session->IsConnected()) return state.SkipWithError("could not connect to obs-sim");
    std::vector<double> samples;
    std::optional<Steady::time_point> handled;
    bool waiting = false;
    int sends = 0;
    rig.client->onSend = [&sends](const std::string&) { ++sends; };
    rig.session->MessageReceived.Add([&](const std::string& text) {
        if (waiting && !handled && text.find("\"stats\"") != std::string::npos)
            handled = Steady::now();
    });
    for (auto _ : state) {
        for (;;) {
            rig.RunFor(0.005);
            handled.reset();
            waiting = true;
            sends = 0;
            auto start = Steady::now();
            rig.session->SendCommand(OBSServerCommands::Status, std::nullopt);
            if (!rig.RunFor(1.0, [&] { return handled.has_value(); }))
                return state.SkipWithError("no reply");
            waiting = false;
            if (sends != 1) continue;  // the poll asked for the same meanwhile: not this reply
            double latency = Seconds(*handled - start);
            samples.push_back(latency);
            state.SetIterationTime(latency);
            break;
        }
    }
    state.counters["median_us"] = 1e6 * Percentile(samples, 0.5);
}
BENCHMARK(BM_RequestToReplyThroughAppLoop)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(500);

double PaceSeconds() {
    const char* env = std::getenv("TALLY_PACE_SECONDS");
    return env ? std::atof(env) : 10.0;
}

void BM_FrameMainConnectedRealPace(benchmark::State& state) {
    LiveRig rig;
    if (!rig.session->IsConnected()) return state.SkipWithError("could not connect to obs-sim");
    // Frames are timed where the driver runs them: one sample per frame of the app's loop.
    std::vector<double> samples;
    long paintsBefore = rig.app->Ui().PaintCount();
    long framesBefore = rig.app->Loop().FrameCount();
    // The frames that painted (the poll's ticks, with caches gone cold in the 0.3 s between)
    // apart as well: their median moves less from run to run than the p99 of all frames.
    std::vector<double> painting;
    long paintsSeen = paintsBefore;
    rig.driver->onFrameTimed = [&](double seconds) {
        samples.push_back(seconds);
        const long paints = rig.app->Ui().PaintCount();
        if (paints != paintsSeen) painting.push_back(seconds);
        paintsSeen = paints;
    };
    for (auto _ : state) {
        rig.RunFor(PaceSeconds());
        state.SetIterationTime(PaceSeconds());
    }
    rig.driver->onFrameTimed = nullptr;
    long frames = rig.app->Loop().FrameCount() - framesBefore;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["frames/s"] = static_cast<double>(frames) / PaceSeconds();
    state.counters["paints"] = static_cast<double>(rig.app->Ui().PaintCount() - paintsBefore);
    state.counters["p50_us"] = 1e6 * Percentile(samples, 0.5);
    state.counters["p99_us"] = 1e6 * Percentile(samples, 0.99);
    state.counters["painting_p50_us"] = 1e6 * Percentile(painting, 0.5);
    state.counters["painting_p90_us"] = 1e6 * Percentile(painting, 0.9);
}
BENCHMARK(BM_FrameMainConnectedRealPace)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace tally

int main(int argc, char** argv) {
    return tally::test::RunOffscreenBenchmarks(argc, argv);
}
