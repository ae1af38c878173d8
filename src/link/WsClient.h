#pragma once
// WsClient: one WebSocket connection attempt to OBS, moving whole text messages both ways.
//
// Threads. The socket lives on a strand of the client's own io_context, which the receive
// worker drives; every socket operation (handshake, reads, writes, close) runs on that strand,
// so one read and one write can be under way together. The send worker takes messages from
// the blocking send queue, hands each to the strand and waits for it to finish before taking
// the next. The UI thread constructs the client, calls Connect, Disconnect and Send, reads
// the atomic socket state and drains receiveQueue. Connect's completion steps (the log lines
// and the two events) run on the UI thread through the dispatcher.
//
// Ownership and end of life. Both workers run from construction until destruction. The
// destructor closes the connection (a close frame with status 1000 if it is open, bounded by
// a short timeout), stops both workers and joins them. It blocks, so an owner on the UI thread
// calls Detach() and destroys the client on another thread (see ClientReaper).
//
// Messages. A text message of any length and any number of frames is queued whole once its
// last frame has arrived. Empty texts and binary messages are dropped, followed by a 50 ms
// pause. A message above MAXREADSIZE logs a warning once and is still assembled; one above
// kMessageLimit closes the connection with status 1009. A message queued before the
// connection opens waits for it; a send that fails ends the send worker for good.
#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/Dispatcher.h"
#include "engine/Lifetime.h"
#include "link/CommunicationUtils.h"
#include "link/IWsClient.h"
#include "link/ReaderWriterQueue.h"
#include "link/ServerUri.h"
#include "platform/Log.h"

namespace tally {

class WsClient : public IWsClient {
public:
    static constexpr uint64_t MAXREADSIZE = 1048576;
    // Messages are assembled in memory; past this size the connection is closed instead.
    static constexpr uint64_t kMessageLimit = 64ull * 1024 * 1024;

    // Parses the URL (throws UrlParseError, with nothing started) and starts both workers.
    WsClient(std::string serverURL, Log& log, Dispatcher& dispatcher);
    ~WsClient() override;
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // UI thread. Logs "Connecting to: <url>" and starts the handshake. The task fails with the
    // handshake's error, or completes after "Connect status: <state>" was logged and
    // ConnectionOpened (open) or ConnectionFailed (not open) was raised.
    Task<WsOutcome> Connect() override;
    // UI thread. Starts a normal close (status 1000, empty reason); the task completes when the
    // close is done or fails with its error. The workers keep running.
    Task<WsOutcome> Disconnect() override;

    bool IsConnecting() const override { return State() == SocketState::Connecting; }
    bool IsConnectionOpen() const override { return State() == SocketState::Open; }
    SocketState State() const { return state_.load(std::memory_order_acquire); }

    // Queues the message's UTF-8 bytes for the send worker; never blocks, never fails.
    void Send(std::string message) override;

    // UI thread, before Connect: offer this subprotocol in the handshake (none by default).
    void OfferSubprotocol(std::string name) { offeredSubprotocol_ = std::move(name); }
    std::string SelectedSubprotocol() const override;
    std::optional<int> ServerCloseCode() const override;

    ReceiveQueue& receiveQueue() override { return receiveQueue_; }
    const moodycamel::BlockingReaderWriterQueue<std::string>& sendQueue() const {
        return sendQueue_;
    }
    const ServerUri& serverUri() const { return serverUri_; }

    void Detach() override;

private:
    using Socket = boost::beast::websocket::stream<boost::beast::tcp_stream>;

    void RunSend();
    void RunReceive();
    // Strand only.
    void StartConnect(Task<WsOutcome> task);
    void OnTcpConnected(Task<WsOutcome> task, boost::beast::error_code ec);
    void OnHandshake(Task<WsOutcome> task, boost::beast::error_code ec);
    void FailConnect(Task<WsOutcome>& task, boost::beast::error_code ec);
    void ReadSome();
    void OnReadSome(boost::beast::error_code ec, std::size_t bytes);
    void OnReadFailed(boost::beast::error_code ec);
    void StartClose(Task<WsOutcome> task);
    void Shutdown();
    // UI thread: steps 3 to 5 of Connect.
    void FinishConnect();
    void SetState(SocketState state);

    Log& log_;
    Dispatcher& dispatcher_;
    ServerUri serverUri_;

    boost::asio::io_context ioc_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    boost::asio::strand<boost::asio::io_context::executor_type> strand_;
    Socket ws_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::steady_timer pause_;
    boost::asio::steady_timer closeTimer_;
    std::atomic<SocketState> state_{SocketState::None};

    ReceiveQueue receiveQueue_;
    moodycamel::BlockingReaderWriterQueue<std::string> sendQueue_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> closed_{false};  // the destructor's close has finished

    // Written on the strand before the state turns Open (selected) or Closed (close code), so a
    // reader that saw that state sees them.
    std::string offeredSubprotocol_;
    std::string selectedSubprotocol_;
    std::atomic<int> serverCloseCode_{-1};

    // Strand only.
    std::array<char, 4096> buffer_{};
    ByteStream stream_;
    bool warnedLarge_ = false;
    bool closeStarted_ = false;
    bool shutDown_ = false;

    // Send worker <-> strand: the result of the write in flight.
    std::atomic<bool> writeDone_{false};
    boost::beast::error_code writeResult_;

    // UI thread only: expires when the owner lets go, so late completion steps are dropped.
    Lifetime uiLife_;

    std::thread receiveThread_;
    std::thread sendThread_;
};

}  // namespace tally
