/*
 * Runs the simulated server on one background thread. The constructor checks the host, Start opens
 * the port and launches the thread, and two self-renewing chains of handlers then do the work: one
 * accepts clients, the other advances the state and broadcasts timed events. Callers on other
 * threads post work to that thread and block until it is done, so handlers run one at a time and
 * state_ and sessions_ need no lock.
 */
#include "ObsSimServer.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <future>
#include <iostream>
#include <stdexcept>

#include "SimSession.h"

namespace obssim {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
constexpr auto kTick = std::chrono::milliseconds(50);
constexpr auto kStreamStatusEvery = std::chrono::seconds(2);
}  // namespace

ObsSimServer::ObsSimServer(SimOptions options)
    : options_(std::move(options)), acceptor_(ioc_), tick_(ioc_) {
    // make_address parses numeric addresses only, so the name has to be replaced first.
    if (options_.host == "localhost") options_.host = "127.0.0.1";
    boost::system::error_code ec;
    auto address = net::ip::make_address(options_.host, ec);
    if (ec || !address.is_loopback())
        throw std::invalid_argument("obs-sim listens on loopback addresses only, not '" +
                                    options_.host + "'");
}

ObsSimServer::~ObsSimServer() {
    Stop();
}

void ObsSimServer::Start() {
    tcp::endpoint endpoint(net::ip::make_address(options_.host), options_.port);
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(net::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen();
    // Read back after the bind because with port 0 the system picks a free one.
    port_ = acceptor_.local_endpoint().port();
    Accept();
    ScheduleTick();
    // Started last: run() returns as soon as nothing is pending, so the accept and the timer must
    // already be queued.
    thread_ = std::thread([this] { ioc_.run(); });
}

void ObsSimServer::Stop() {
    // Makes Stop a no-op before Start and on a second call, such as the destructor's.
    if (!thread_.joinable()) return;
    ioc_.stop();
    // The lists below belong to the server thread until this join returns.
    thread_.join();
    // Sessions hold sockets inside pending handlers; destroying them frees everything.
    sessions_.clear();
    frozen_.clear();
}

std::string ObsSimServer::Url() const {
    bool v6 = options_.host.find(':') != std::string::npos;
    return "ws://" + (v6 ? "[" + options_.host + "]" : options_.host) + ":" + std::to_string(port_);
}

void ObsSimServer::Accept() {
    acceptor_.async_accept(ioc_, [this](boost::system::error_code ec, tcp::socket socket) {
        if (ec) return;
        auto session = std::make_shared<SimSession>(std::move(socket), *this, nextId_++);
        // Stored as a weak pointer, so this list does not keep a finished session alive.
        sessions_.push_back(session);
        session->Run();
        Accept();
    });
}

void ObsSimServer::ScheduleTick() {
    tick_.expires_after(kTick);
    tick_.async_wait([this](boost::system::error_code ec) {
        if (ec) return;
        auto now = Clock::now();
        state_.Tick(now);
        if (options_.events && options_.meters) Broadcast({state_.MetersEvent(now)});
        // lastStatus_ outlives a stream, so one restarted within two seconds waits for the rest of
        // the interval.
        if (options_.events && state_.streaming && now - lastStatus_ >= kStreamStatusEvery) {
            lastStatus_ = now;
            Broadcast({state_.StreamStatusEvent(now)});
        }
        ScheduleTick();
    });
}

// Capturing by reference works because the caller's frame stays blocked until set_value. Call it
// from another thread while the server runs; on the server thread the wait would block the very
// handler it waits for.
void ObsSimServer::WithState(const std::function<void(ObsState&)>& work) {
    std::promise<void> done;
    net::post(ioc_, [&] {
        work(state_);
        done.set_value();
    });
    done.get_future().wait();
}

void ObsSimServer::Act(const std::string& request4) {
    WithState([&](ObsState& state) {
        auto result = state.Handle(request4, Clock::now());
        if (options_.events) Broadcast(result.events);
    });
}

void ObsSimServer::CloseAll() {
    std::promise<void> done;
    net::post(ioc_, [&] {
        for (auto& weak : sessions_)
            if (auto s = weak.lock()) s->Close();
        done.set_value();
    });
    done.get_future().wait();
}

int ObsSimServer::ClientCount() {
    std::promise<int> count;
    net::post(ioc_, [&] {
        int n = 0;
        for (auto& weak : sessions_) n += weak.expired() ? 0 : 1;
        count.set_value(n);
    });
    return count.get_future().get();
}

void ObsSimServer::Broadcast(const std::vector<std::string>& events) {
    for (auto& weak : sessions_)
        if (auto s = weak.lock())
            for (const auto& e : events) s->PushEvent(e);
}

void ObsSimServer::LogRequest(int client, const std::string& text) {
    if (!options_.requestLog) return;
    *options_.requestLog << "client " << client << " -> " << text << std::endl;
}

void ObsSimServer::Forget(SimSession* session) {
    // Also sweeps out entries whose session has already expired.
    std::erase_if(sessions_, [session](const std::weak_ptr<SimSession>& w) {
        auto s = w.lock();
        return !s || s.get() == session;
    });
}

}  // namespace obssim
