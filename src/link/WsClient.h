#pragma once
// WsClient: one WebSocket connection attempt to OBS, moving whole text messages both ways.
//
// Threads. The socket lives on the client's own io_context, which the client's one worker
// thread runs; every step of the connection (handshake, reads, writes, close, the keep-alive
// pings, Beast's own steps between them) runs through one GuardedExecutor, under its guard, so
// they run one at a time and one read and one write can be under way together. Send hands the
// message to the write queue: the first message queued starts a write and each write's
// completion starts the next, so messages leave one at a time, in order. When the connection is
// open, the worker asleep, the guard free (no step running) and no earlier message still on its
// way to the queue, Send takes the guard and queues the message itself, so an idle socket gets
// the write from the caller's thread at once instead of after the worker's wake-up; otherwise
// Send posts it to the worker, behind whatever is under way (an awake worker takes it at once). The
// UI thread constructs the client, calls Connect, Disconnect and Send, reads the atomic socket
// state and drains receiveQueue. Connect's completion steps (the log lines and the two events) run
// on the UI thread through the dispatcher. An exception thrown by a step (on the worker, or by Send
// queueing inline) is caught, logged as a warning, and ends the connection as a broken one; the
// worker goes on. While the caller answers each message it takes with the next request within
// 50 us, the worker keeps looking for more work for 50 us after some before it sleeps (in such a
// chain the next piece of work usually comes sooner than a wake-up would take); otherwise, and
// always when idle or only polled, it sleeps as soon as it has nothing to do. The client times
// the first answer after each request; while the server answers within 200 us, Send tells the
// dispatcher an answer is due (Dispatcher::ExpectSoon), so the UI thread may look for it before
// it sleeps.
//
// Ownership and end of life. The worker runs from construction until destruction. The
// destructor closes the connection (a close frame with status 1000 if it is open, bounded by
// a short timeout), stops the worker and joins it. It blocks, so an owner on the UI thread
// calls Detach() and destroys the client on another thread (see ClientReaper).
//
// A silent peer. Once open, a connection on which nothing arrives for half the idle timeout
// is pinged; with no answer by the idle timeout it is closed as broken (the state turns
// Aborted). The write queue is bounded (maxQueuedMessages, maxQueuedBytes): a Send past the
// bound drops the message, logs a warning once, and closes the connection as broken, so a
// peer that stops reading never grows the queue without end.
//
// Messages. A text message of any length and any number of frames is queued whole once its
// last frame has arrived. Empty texts and binary messages are dropped, and the next read
// starts at once. A message above MAXREADSIZE logs a warning once and is still assembled; one
// above kMessageLimit closes the connection with status 1009. A message sent before the
// connection opens waits for it; a write that fails logs a warning once, and that message,
// those behind it and those sent later are dropped.
#include <array>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/Dispatcher.h"
#include "engine/Lifetime.h"
#include "link/CommunicationUtils.h"
#include "link/GuardedExecutor.h"
#include "link/IWsClient.h"
#include "link/ReaderWriterQueue.h"
#include "link/ServerUri.h"
#include "platform/Log.h"

namespace tally {

// Time limits and bounds of one client; the defaults are the app's, tests shorten them.
struct WsClientOptions {
    std::chrono::milliseconds connectTimeout{10000};    // TCP connect
    std::chrono::milliseconds handshakeTimeout{10000};  // the upgrade, and a close's answer
    // Silence after which an open connection counts as broken; zero: never.
    std::chrono::milliseconds idleTimeout{5000};
    bool keepAlivePings = true;  // ping at half the idle timeout, so a live peer answers
    std::size_t maxQueuedMessages = 1000;
    std::size_t maxQueuedBytes = 16u * 1024 * 1024;
};

class WsClient : public IWsClient {
public:
    static constexpr uint64_t MAXREADSIZE = 1048576;
    // Messages are assembled in memory; past this size the connection is closed instead.
    static constexpr uint64_t kMessageLimit = 64ull * 1024 * 1024;

    // Parses the URL (throws UrlParseError, with nothing started) and starts the worker.
    WsClient(std::string serverURL, Log& log, Dispatcher& dispatcher, WsClientOptions options = {});
    ~WsClient() override;
    WsClient(const WsClient&) = delete;
    WsClient& operator=(const WsClient&) = delete;

    // UI thread. Logs "Connecting to: <url>" and starts the handshake. The task fails with the
    // handshake's error, or completes after "Connect status: <state>" was logged and
    // ConnectionOpened (open) or ConnectionFailed (not open) was raised.
    UiPromise<WsOutcome> Connect() override;
    // UI thread. Starts a normal close (status 1000, empty reason) behind the writes already
    // sent; the task completes when the close is done or fails with its error.
    UiPromise<WsOutcome> Disconnect() override;

    bool IsConnecting() const override { return State() == SocketState::Connecting; }
    bool IsConnectionOpen() const override { return State() == SocketState::Open; }
    SocketState State() const { return state_.load(std::memory_order_acquire); }

    // Any thread (the UI thread in the app). Hands the message's UTF-8 bytes to the write
    // queue; never blocks, never waits for the socket.
    void Send(std::string message) override;
    // Any thread. Hands the messages to the worker in one post (never written from the caller's
    // thread), which writes them corked: they leave in one segment where they fit, once the last
    // is written.
    void SendBatch(std::vector<std::string> messages) override;
    // Any thread: messages sent and not yet written (or dropped), and their bytes.
    std::size_t QueuedMessages() const { return queuedMessages_.load(std::memory_order_relaxed); }
    std::size_t QueuedBytes() const { return queuedBytes_.load(std::memory_order_relaxed); }

    // UI thread, before Connect: offer this subprotocol in the handshake (none by default).
    void OfferSubprotocol(std::string name) { offeredSubprotocol_ = std::move(name); }
    std::string SelectedSubprotocol() const override;
    std::optional<int> ServerCloseCode() const override;

    ReceiveQueue& receiveQueue() override { return receiveQueue_; }
    const ServerUri& serverUri() const { return serverUri_; }
    const WsClientOptions& Options() const { return options_; }

    void Detach() override;

private:
    using Socket = boost::beast::websocket::stream<boost::beast::tcp_stream>;

    void RunWorker();
    void RunUntilStopped();
    void OnStepThrew(const std::string& what);
    // Under the guard only.
    void StartConnect();
    void OnTcpConnected(boost::beast::error_code ec);
    void OnHandshake(boost::beast::error_code ec);
    void FailConnect(boost::beast::error_code ec);
    void CompleteConnect(WsOutcome outcome);
    void ReadSome();
    void OnReadSome(boost::beast::error_code ec, std::size_t bytes);
    void OnReadFailed(boost::beast::error_code ec);
    void AcknowledgeAtOnce();
    void QueueWrite(std::string message);
    void WriteNext();
    void OnWritten(boost::beast::error_code ec);
    void FailWrites(const std::string& why);
    void FailClose(const std::string& why);
    void ReportSilence();
    void Break();
    void StartClose(UiPromise<WsOutcome> task);
    void BeginClose(UiPromise<WsOutcome> task);
    void Shutdown();
    // UI thread: steps 3 to 5 of Connect.
    void FinishConnect();
    void SetState(SocketState state);
    // Any thread: counts a message of `size` bytes into the write queue's bounds; false (and the
    // connection closed as broken) when it does not fit.
    bool Admit(std::size_t size);
    // Any thread: a message left the write queue's count.
    void Forget(std::size_t bytes);
    // Under the guard: holds back (or lets go of) partial TCP segments while a batch is written.
    void Cork(bool hold);
    // Caller's thread: queues the message under the guard if that can be done at once and in
    // order; false when it must be posted instead.
    bool QueueWriteInline(std::string& message);

    Log& log_;
    Dispatcher& dispatcher_;
    ServerUri serverUri_;
    WsClientOptions options_;

    boost::asio::io_context ioc_{1};  // run by the worker alone
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::recursive_mutex guard_;  // held by every step of the connection
    GuardedExecutor<boost::asio::io_context::executor_type> steps_;
    Socket ws_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::steady_timer pause_;
    boost::asio::steady_timer closeTimer_;
    std::atomic<SocketState> state_{SocketState::None};

    ReceiveQueue receiveQueue_;
    std::atomic<std::size_t> queuedMessages_{0};
    std::atomic<std::size_t> queuedBytes_{0};
    std::atomic<bool> overflowed_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> closed_{false};           // the destructor's close has finished
    std::atomic<std::size_t> postedWrites_{0};  // posted to the worker, not yet queued
    std::atomic<bool> looking_{false};          // the worker is awake, looking for more work
    // When the last message was handed to the receive queue (steady clock ticks), and whether
    // the last Send came within a look's time after it.
    std::atomic<std::int64_t> lastHandedOver_{0};
    std::atomic<bool> quickAnswers_{false};
    // When the last Send came (steady clock ticks), and how long the server has lately taken to
    // answer one (a running mean; 0 before the first answer).
    std::atomic<std::int64_t> lastSent_{0};
    std::atomic<std::int64_t> replyTime_{0};

    // Written under the guard before the state turns Open (selected) or Closed (close code), so a
    // reader that saw that state sees them.
    std::string offeredSubprotocol_;
    std::string selectedSubprotocol_;
    std::atomic<int> serverCloseCode_{-1};

    // Under the guard only.
    std::optional<UiPromise<WsOutcome>> connectTask_;
    std::optional<UiPromise<WsOutcome>> closeTask_;  // a close waiting for the writes ahead of it
    std::array<char, 4096> buffer_{};
    ByteStream stream_;
    bool warnedLarge_ = false;
    bool closeRequested_ = false;
    bool closeStarted_ = false;
    bool broken_ = false;  // reported broken (silent peer, full queue, a step threw)
    bool shutDown_ = false;
    bool handshakeDone_ = false;
    bool writing_ = false;
    bool writesFailed_ = false;
    bool corked_ = false;
    std::deque<std::string> writeQueue_;

    // UI thread only: expires when the owner lets go, so late completion steps are dropped.
    Lifetime uiLife_;

    std::thread worker_;
};

}  // namespace tally
