#include "link/WsClient.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/error.hpp>
#include <chrono>
#include <string_view>

#if defined(__linux__)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace tally {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {
// Whether the text stops inside a UTF-8 sequence (a lead byte without all its continuation
// bytes); what comes before is valid, as Beast checked it.
bool EndsInsideASequence(std::string_view text) {
    std::size_t start = text.size();
    int continuations = 0;
    while (start > 0 && continuations < 3 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++continuations;
    }
    if (start == 0) return false;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const int needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    return needed > continuations;
}
// A read that finds the socket not open waits this long before it looks again.
constexpr auto kPause = std::chrono::milliseconds(50);
// How long the worker goes on looking for work after some, before it sleeps.
constexpr auto kLookAfterWork = std::chrono::microseconds(50);
// A caller that sends a request looks for its reply before it sleeps (Dispatcher::ExpectSoon)
// when the server has lately answered within kQuickReply: for twice that time, at most
// kLookForReply.
constexpr auto kQuickReply = std::chrono::microseconds(200);
constexpr auto kLookForReply = std::chrono::microseconds(300);
// How long the destructor waits for the server to answer its close frame.
constexpr auto kCloseTimeout = std::chrono::milliseconds(500);
}  // namespace

std::string_view SocketStateName(SocketState state) {
    switch (state) {
        case SocketState::None:
            return "None";
        case SocketState::Connecting:
            return "Connecting";
        case SocketState::Open:
            return "Open";
        case SocketState::Closing:
            return "Closing";
        case SocketState::Closed:
            return "Closed";
        case SocketState::Aborted:
            return "Aborted";
    }
    return "Unknown";
}

WsClient::WsClient(std::string serverURL, Log& log, Dispatcher& dispatcher, WsClientOptions options)
    : log_(log),
      dispatcher_(dispatcher),
      serverUri_(ServerUri::Parse(serverURL)),
      options_(options),
      work_(net::make_work_guard(ioc_)),
      steps_(ioc_.get_executor(), guard_),
      ws_(steps_),
      resolver_(steps_),
      pause_(steps_),
      closeTimer_(steps_) {
    ws_.auto_fragment(false);
    ws_.read_message_max(kMessageLimit);
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = options_.handshakeTimeout;
    timeout.idle_timeout = options_.idleTimeout.count() > 0
                               ? beast::websocket::stream_base::duration(options_.idleTimeout)
                               : websocket::stream_base::none();
    timeout.keep_alive_pings = options_.keepAlivePings;
    ws_.set_option(timeout);
    worker_ = std::thread([this] { RunWorker(); });
}

WsClient::~WsClient() {
    stopping_.store(true);
    net::post(steps_, [this] { Shutdown(); });
    closed_.wait(false);  // bounded by kCloseTimeout
    // Beast keeps timers of its own (the handshake's, the close's): nothing more is wanted from
    // this io_context, so it stops instead of waiting them out.
    ioc_.stop();
    worker_.join();
}

void WsClient::SetState(SocketState state) {
    state_.store(state, std::memory_order_release);
    if (state == SocketState::Closed || state == SocketState::Aborted) receiveQueue_.Ring();
}

UiPromise<WsOutcome> WsClient::Connect() {
    log_.Info("Connecting to: " + serverUri_.text);
    auto task = UiPromise<WsOutcome>::Make(dispatcher_);
    task.Then([this, alive = uiLife_.Watch()](const WsOutcome& outcome) {
        if (alive && !outcome.Failed()) FinishConnect();
    });
    SetState(SocketState::Connecting);
    net::post(steps_, [this, task] {
        connectTask_ = task;
        StartConnect();
    });
    return task;
}

void WsClient::FinishConnect() {
    while (State() == SocketState::Connecting) {
        log_.Info("Waiting to connect...");
        std::this_thread::sleep_for(kPause);
    }
    SocketState state = State();
    log_.Info("Connect status: " + std::string(SocketStateName(state)));
    if (state == SocketState::Open)
        ConnectionOpened.Raise();
    else
        ConnectionFailed.Raise();
}

void WsClient::StartConnect() {
    if (stopping_ || shutDown_) return FailConnect(net::error::operation_aborted);
    beast::error_code ec;
    auto address = net::ip::make_address(serverUri_.host, ec);
    auto& tcpStream = beast::get_lowest_layer(ws_);
    tcpStream.expires_after(options_.connectTimeout);
    if (!ec) {
        tcpStream.async_connect(tcp::endpoint(address, serverUri_.port),
                                [this](beast::error_code e) { OnTcpConnected(e); });
        return;
    }
    resolver_.async_resolve(serverUri_.host, std::to_string(serverUri_.port),
                            [this](beast::error_code e, tcp::resolver::results_type results) {
                                if (e) return FailConnect(e);
                                beast::get_lowest_layer(ws_).async_connect(
                                    results, [this](beast::error_code e2, const tcp::endpoint&) {
                                        OnTcpConnected(e2);
                                    });
                            });
}

void WsClient::OnTcpConnected(beast::error_code ec) {
    if (ec) return FailConnect(ec);
    if (stopping_ || shutDown_) return FailConnect(net::error::operation_aborted);
    beast::get_lowest_layer(ws_).expires_never();
    // Requests are small and each one is wanted at once: no waiting to coalesce them.
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    if (!offeredSubprotocol_.empty()) {
        ws_.set_option(websocket::stream_base::decorator(
            [offer = offeredSubprotocol_](websocket::request_type& request) {
                request.set(beast::http::field::sec_websocket_protocol, offer);
            }));
    }
    auto response = std::make_shared<websocket::response_type>();
    ws_.async_handshake(
        *response, serverUri_.hostHeader, serverUri_.target, [this, response](beast::error_code e) {
            if (!e)
                selectedSubprotocol_ =
                    std::string((*response)[beast::http::field::sec_websocket_protocol]);
            OnHandshake(e);
        });
}

std::string WsClient::SelectedSubprotocol() const {
    return State() == SocketState::None || State() == SocketState::Connecting
               ? std::string()
               : selectedSubprotocol_;
}

std::optional<int> WsClient::ServerCloseCode() const {
    int code = serverCloseCode_.load(std::memory_order_acquire);
    return code < 0 ? std::nullopt : std::optional<int>(code);
}

void WsClient::OnHandshake(beast::error_code ec) {
    if (ec) return FailConnect(ec);
    if (stopping_ || shutDown_) return FailConnect(net::error::operation_aborted);
    // The queue may have overflowed (or a step thrown) while the handshake was under way.
    if (State() != SocketState::Connecting) return FailConnect(net::error::connection_aborted);
    handshakeDone_ = true;
    SetState(SocketState::Open);
    ReadSome();
    if (!writeQueue_.empty() && !writing_) WriteNext();
    CompleteConnect(WsOutcome{});
}

void WsClient::FailConnect(beast::error_code ec) {
    SetState(SocketState::Aborted);
    if (!writeQueue_.empty()) FailWrites("the connection is not open (Aborted)");
    CompleteConnect(
        WsOutcome{ec.message(), ConnectionFailure::Other, ec == net::error::connection_refused});
}

void WsClient::CompleteConnect(WsOutcome outcome) {
    if (!connectTask_) return;
    auto task = std::move(*connectTask_);
    connectTask_.reset();
    task.Complete(std::move(outcome));
}

UiPromise<WsOutcome> WsClient::Disconnect() {
    auto task = UiPromise<WsOutcome>::Make(dispatcher_);
    SocketState open = SocketState::Open;
    if (!state_.compare_exchange_strong(open, SocketState::Closing)) {
        task.Complete(WsOutcome{"the connection is not open"});
        return task;
    }
    net::post(steps_, [this, task] { StartClose(task); });
    return task;
}

void WsClient::StartClose(UiPromise<WsOutcome> task) {
    if (closeRequested_ || closeStarted_ || !ws_.is_open()) {
        task.Complete(WsOutcome{"the connection is not open"});
        return;
    }
    closeRequested_ = true;
    // The close frame is the last write: it waits for the messages sent before it.
    if (writing_) {
        closeTask_ = task;
        return;
    }
    BeginClose(task);
}

void WsClient::BeginClose(UiPromise<WsOutcome> task) {
    if (closeStarted_ || shutDown_) {
        task.Complete(WsOutcome{"the connection is not open"});
        return;
    }
    closeStarted_ = true;
    ws_.async_close(websocket::close_code::normal, [this, task](beast::error_code ec) {
        // The close timer is the destructor's (Shutdown): a close of the user's that ends while
        // the client is being destroyed must not cancel it, or the destructor waits for ever.
        if (State() == SocketState::Closing) SetState(SocketState::Closed);
        task.Complete(ec ? WsOutcome{ec.message()} : WsOutcome{});
    });
}

bool WsClient::Admit(std::size_t size) {
    const std::size_t count = queuedMessages_.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::size_t bytes = queuedBytes_.fetch_add(size, std::memory_order_relaxed) + size;
    if (count <= options_.maxQueuedMessages && bytes <= options_.maxQueuedBytes) return true;
    Forget(size);
    if (overflowed_.exchange(true)) return false;
    log_.Warning("WebSocket send queue full (" + std::to_string(count - 1) + " messages, " +
                 std::to_string(bytes - size) +
                 " bytes waiting): the peer does not read; the connection is closed");
    net::post(steps_, [this] { Break(); });
    return false;
}

void WsClient::SendBatch(std::vector<std::string> messages) {
    if (overflowed_.load(std::memory_order_relaxed)) return;
    std::size_t admitted = 0;
    while (admitted < messages.size() && Admit(messages[admitted].size())) ++admitted;
    // Those counted go to the queue, which forgets them if the connection broke meanwhile.
    messages.resize(admitted);
    if (messages.empty()) return;
    postedWrites_.fetch_add(1, std::memory_order_relaxed);
    net::post(steps_, [this, batch = std::move(messages)]() mutable {
        postedWrites_.fetch_sub(1, std::memory_order_relaxed);
        if (batch.size() > 1) Cork(true);
        for (auto& message : batch) QueueWrite(std::move(message));
        if (!writing_) Cork(false);  // nothing is being written: nothing to hold back
    });
}

void WsClient::Send(std::string message) {
    if (overflowed_.load(std::memory_order_relaxed)) return;
    if (!Admit(message.size())) return;
    // A request sent within a look's time after the last message was handed over answers it.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    quickAnswers_.store(now - lastHandedOver_.load(std::memory_order_relaxed) <
                            std::chrono::nanoseconds(kLookAfterWork).count(),
                        std::memory_order_relaxed);
    lastSent_.store(now, std::memory_order_relaxed);
    const std::chrono::nanoseconds replyTime(replyTime_.load(std::memory_order_relaxed));
    if (replyTime.count() > 0 && replyTime <= kQuickReply)
        dispatcher_.ExpectSoon(std::min<std::chrono::nanoseconds>(2 * replyTime, kLookForReply));
    if (QueueWriteInline(message)) return;
    postedWrites_.fetch_add(1, std::memory_order_relaxed);
    net::post(steps_, [this, m = std::move(message)]() mutable {
        postedWrites_.fetch_sub(1, std::memory_order_relaxed);
        QueueWrite(std::move(m));
    });
}

bool WsClient::QueueWriteInline(std::string& message) {
    // Only while open: a message sent after Disconnect goes behind the posted close, and one
    // sent while connecting waits for the handshake on the worker either way.
    if (State() != SocketState::Open || postedWrites_.load(std::memory_order_relaxed) > 0)
        return false;
    // An awake worker takes a posted message at once; a sleeping one would first have to wake.
    if (looking_.load(std::memory_order_relaxed)) return false;
    std::unique_lock guard(guard_, std::try_to_lock);
    if (!guard) return false;  // a step is running: the message goes behind it
    // Under the guard: a message posted earlier that is still on its way keeps its place.
    if (postedWrites_.load(std::memory_order_relaxed) > 0 || State() != SocketState::Open)
        return false;
    try {
        QueueWrite(std::move(message));
    } catch (const std::exception& e) {
        guard.unlock();
        OnStepThrew(e.what());
    } catch (...) {
        guard.unlock();
        OnStepThrew("an unknown exception");
    }
    return true;
}

void WsClient::Forget(std::size_t bytes) {
    queuedMessages_.fetch_sub(1, std::memory_order_relaxed);
    queuedBytes_.fetch_sub(bytes, std::memory_order_relaxed);
}

void WsClient::QueueWrite(std::string message) {
    if (writesFailed_ || shutDown_) return Forget(message.size());
    SocketState state = State();
    if (closeRequested_ || state == SocketState::Closed || state == SocketState::Aborted) {
        Forget(message.size());
        if (closeRequested_ && state == SocketState::Open) state = SocketState::Closing;
        return FailWrites("the connection is not open (" + std::string(SocketStateName(state)) +
                          ")");
    }
    writeQueue_.push_back(std::move(message));
    if (handshakeDone_ && !writing_) WriteNext();
}

void WsClient::WriteNext() {
    writing_ = true;
    ws_.text(true);
    ws_.async_write(net::buffer(writeQueue_.front()),
                    [this](beast::error_code ec, std::size_t) { OnWritten(ec); });
}

void WsClient::OnWritten(beast::error_code ec) {
    writing_ = false;
    if (ec) {
        Cork(false);
        if (ec == beast::error::timeout) ReportSilence();
        if (!stopping_) {
            SocketState open = SocketState::Open;
            state_.compare_exchange_strong(open, SocketState::Aborted);
        }
        FailWrites(ec.message());
        FailClose(ec.message());
        return;
    }
    Forget(writeQueue_.front().size());
    writeQueue_.pop_front();
    if (writeQueue_.empty()) Cork(false);  // the batch is written: out it goes
    // Writes that failed meanwhile (a message refused after Disconnect) still leave the close
    // that waited for this write to go out.
    if (writesFailed_ || shutDown_)
        FailWrites({});
    else if (!writeQueue_.empty())
        return WriteNext();
    if (closeTask_) {
        auto task = std::move(*closeTask_);
        closeTask_.reset();
        BeginClose(task);
    }
}

void WsClient::FailClose(const std::string& why) {
    if (!closeTask_) return;
    auto task = std::move(*closeTask_);
    closeTask_.reset();
    task.Complete(WsOutcome{why});
}

void WsClient::ReportSilence() {
    if (broken_) return;
    broken_ = true;
    log_.Warning("WebSocket peer silent for " + std::to_string(options_.idleTimeout.count()) +
                 " ms (no answer to a ping): the connection is closed");
}

void WsClient::FailWrites(const std::string& why) {
    if (!writesFailed_ && !stopping_) log_.Warning("WebSocket send failed: " + why);
    writesFailed_ = true;
    if (writing_) return;  // the write under way forgets itself when it ends
    for (auto& m : writeQueue_) Forget(m.size());
    writeQueue_.clear();
}

// The connection counts as broken: a step threw, or the peer stopped reading.
void WsClient::Break() {
    if (shutDown_) return;
    broken_ = true;
    SocketState state = State();
    if (state != SocketState::Closed) SetState(SocketState::Aborted);
    writesFailed_ = true;
    if (!writing_) {
        for (auto& m : writeQueue_) Forget(m.size());
        writeQueue_.clear();
    }
    pause_.cancel();
    resolver_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    CompleteConnect(WsOutcome{"the connection broke"});
    FailClose("the connection broke");
}

void WsClient::Detach() {
    uiLife_.End();
    ConnectionOpened.Clear();
    ConnectionFailed.Clear();
}

void WsClient::RunWorker() {
    log_.Info("WebSocket Message Receiver looping.");
    log_.Info("WebSocket Message Sender looping.");
    for (;;) {
        try {
            RunUntilStopped();
            return;
        } catch (const std::exception& e) {
            OnStepThrew(e.what());
        } catch (...) {
            OnStepThrew("an unknown exception");
        }
    }
}

// While the caller answers each message at once with the next request (a chain of round trips),
// the next piece of work usually comes within tens of microseconds: looking for it a little
// longer before sleeping saves the worker a wake-up (a reschedule, often longer than the round
// trip itself). The look is bounded and only follows work while the caller answers that
// quickly, so a connection that is idle or only polled never looks and sleeps at once.
void WsClient::RunUntilStopped() {
    while (ioc_.run_one() > 0) {
        if (!quickAnswers_.load(std::memory_order_relaxed)) continue;
        looking_.store(true, std::memory_order_relaxed);
        auto until = std::chrono::steady_clock::now() + kLookAfterWork;
        while (!ioc_.stopped() && std::chrono::steady_clock::now() < until) {
            if (ioc_.poll() > 0)
                until = std::chrono::steady_clock::now() + kLookAfterWork;
            else
                std::this_thread::yield();  // a thread waiting for this core (the UI) goes first
        }
        looking_.store(false, std::memory_order_relaxed);
    }
}

// Outside any step (on the worker, or on Send's thread after an inline queueing threw):
// whatever the step that threw left half done, the connection is over; the io_context runs on,
// so the destructor's close still works.
void WsClient::OnStepThrew(const std::string& what) {
    try {
        log_.Warning("WebSocket client stopped a step that threw (" + what +
                     "): the connection is closed");
    } catch (...) {
    }
    net::post(steps_, [this] { Break(); });
}

void WsClient::ReadSome() {
    ws_.async_read_some(net::buffer(buffer_),
                        [this](beast::error_code ec, std::size_t n) { OnReadSome(ec, n); });
}

void WsClient::OnReadSome(beast::error_code ec, std::size_t bytes) {
    if (ec) return OnReadFailed(ec);
    AcknowledgeAtOnce();
    stream_.bytes.append(buffer_.data(), bytes);
    if (!warnedLarge_ && stream_.bytes.size() > MAXREADSIZE) {
        warnedLarge_ = true;
        log_.Warning("Message is bigger than expected!");
    }
    if (!ws_.is_message_done()) return ReadSome();
    warnedLarge_ = false;
    if (ws_.got_text() && EndsInsideASequence(stream_.bytes)) {
        // Beast checks a text's UTF-8 as its frames come, but passes a sequence that the
        // message's end cuts off when the last frame is empty: a text as invalid as any other,
        // and a peer that sends one is failed as Beast fails it.
        stream_ = ByteStream{};
        log_.Warning("WebSocket receive failed: a text message that is not UTF-8");
        return Break();
    }
    std::string text;
    if (ws_.got_text())
        text = CommunicationUtils::StreamToString(stream_, TextEncoding::UTF8);
    else
        stream_ = ByteStream{};
    // An empty or binary message from an open socket is only dropped: pausing here would let
    // a peer that sends junk starve every reply behind it.
    if (ws_.is_open()) {
        ReadSome();
    } else {
        pause_.expires_after(kPause);
        pause_.async_wait([this](beast::error_code e) {
            if (!e && !shutDown_) ReadSome();
        });
    }
    // Handed over last, once the next read is under way: the thread it wakes usually answers
    // at once (Send), and finds the guard free instead of posting behind this step.
    if (text.empty()) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto handedBefore = lastHandedOver_.exchange(now, std::memory_order_relaxed);
    // The first message since a request was sent times the server's answer.
    if (const auto sent = lastSent_.load(std::memory_order_relaxed); sent > handedBefore) {
        const auto before = replyTime_.load(std::memory_order_relaxed);
        const auto sample = now - sent;
        replyTime_.store(before > 0 ? (3 * before + sample) / 4 : sample,
                         std::memory_order_relaxed);
    }
    receiveQueue_.enqueue(std::move(text));
}

// A server that leaves Nagle's algorithm on (obs-sim, and servers on a plain Asio socket) holds
// back each reply written while an earlier one is unacknowledged until the ACK comes, and
// Linux delays that ACK by 40 ms when the client has nothing to send: the replies to one poll
// would arrive in two bursts 40 ms apart (two wake-ups of the worker and the UI instead of
// one). Linux leaves quick-ACK mode by itself, so it is asked for again after every read.
void WsClient::AcknowledgeAtOnce() {
#if defined(__linux__) && defined(TCP_QUICKACK)
    int one = 1;
    ::setsockopt(beast::get_lowest_layer(ws_).socket().native_handle(), IPPROTO_TCP, TCP_QUICKACK,
                 &one, sizeof one);
#endif
}

// Linux sends a corked socket's data once a segment is full, the cork is taken off, or 200 ms
// passed.
void WsClient::Cork(bool hold) {
    if (hold == corked_) return;
    if (hold && !(handshakeDone_ && ws_.is_open())) return;
    corked_ = hold;
#if defined(__linux__) && defined(TCP_CORK)
    int value = hold ? 1 : 0;
    ::setsockopt(beast::get_lowest_layer(ws_).socket().native_handle(), IPPROTO_TCP, TCP_CORK,
                 &value, sizeof value);
#endif
}

void WsClient::OnReadFailed(beast::error_code ec) {
    stream_ = ByteStream{};
    warnedLarge_ = false;
    if (shutDown_) return;
    if (ec == websocket::error::closed) {
        // The server's close frame (or the answer to ours): back to idle, no close of our own.
        auto reason = ws_.reason();
        serverCloseCode_.store(reason.code, std::memory_order_release);
        log_.Info(
            "WebSocket closed: " + std::to_string(reason.code) +
            (reason.reason.empty() ? std::string() : " " + std::string(reason.reason.c_str())));
        SetState(SocketState::Closed);
        return;
    }
    if (ec == websocket::error::message_too_big) {
        log_.Warning("WebSocket message larger than " + std::to_string(kMessageLimit) +
                     " bytes: connection closed with status 1009");
        SetState(SocketState::Closed);
        return;
    }
    if (ec == beast::error::timeout) ReportSilence();
    if (!broken_) log_.Warning("WebSocket receive failed: " + ec.message());
    if (State() != SocketState::Closed) SetState(SocketState::Aborted);
}

void WsClient::Shutdown() {
    shutDown_ = true;
    pause_.cancel();
    resolver_.cancel();
    auto finish = [this] {
        beast::get_lowest_layer(ws_).close();
        closed_.store(true);
        closed_.notify_all();
    };
    if (!ws_.is_open()) return finish();
    closeTimer_.expires_after(kCloseTimeout);
    // Ends the wait however the timer ends (expired, or cancelled by our own close below):
    // finishing twice is harmless, never finishing would hang the destructor.
    closeTimer_.async_wait([finish](beast::error_code) { finish(); });
    if (closeStarted_) return;
    closeStarted_ = true;
    ws_.async_close(websocket::close_code::normal, [this, finish](beast::error_code) {
        closeTimer_.cancel();
        finish();
    });
}

}  // namespace tally
