#pragma once
// ObsSimServer: a stand-in for OBS Studio's obs-websocket 4.x server on a loopback address.
// Several clients at once share one ObsState, so a test can change OBS from a second client
// while the app watches. Runs on a thread of its own from Start() to Stop() (or destruction).
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ObsState.h"
#include "SimOptions.h"

namespace obssim {

class SimSession;

class ObsSimServer {
public:
    // Throws std::invalid_argument when the host is not a loopback address.
    explicit ObsSimServer(SimOptions options);
    ~ObsSimServer();
    ObsSimServer(const ObsSimServer&) = delete;
    ObsSimServer& operator=(const ObsSimServer&) = delete;

    // Binds and starts serving; throws boost::system::system_error when the port is taken.
    void Start();
    void Stop();
    unsigned short Port() const { return port_; }
    std::string Url() const;

    // Runs `work` on the server's thread with the shared state and waits for it.
    void WithState(const std::function<void(ObsState&)>& work);
    // Runs a 4.x request on the shared state as a person at the OBS computer would (nobody gets
    // a reply) and sends its events to every client, each on its own line; waits for it.
    void Act(const std::string& request4);
    // Closes every client's connection (close frame 1001, as OBS does when it exits).
    void CloseAll();
    // Number of clients connected now.
    int ClientCount();

    // Server thread only.
    ObsState& State() { return state_; }
    const SimOptions& Options() const { return options_; }
    void Broadcast(const std::vector<std::string>& events);
    void LogRequest(int client, const std::string& text);
    void Forget(SimSession* session);
    // Holds a frozen session (and its open socket) until Stop.
    void KeepFrozen(std::shared_ptr<SimSession> session) { frozen_.push_back(std::move(session)); }

private:
    void Accept();
    void ScheduleTick();

    SimOptions options_;
    boost::asio::io_context ioc_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer tick_;
    ObsState state_;
    std::vector<std::weak_ptr<SimSession>> sessions_;
    std::vector<std::shared_ptr<SimSession>> frozen_;
    Clock::time_point lastStatus_{};
    int nextId_ = 1;
    unsigned short port_ = 0;
    std::thread thread_;
};

}  // namespace obssim
