#include "link/WsClient.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/websocket/error.hpp>
#include <chrono>

namespace tally {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {
constexpr auto kPause = std::chrono::milliseconds(50);
constexpr auto kTcpConnectTimeout = std::chrono::seconds(10);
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

WsClient::WsClient(std::string serverURL, Log& log, Dispatcher& dispatcher)
    : log_(log),
      dispatcher_(dispatcher),
      serverUri_(ServerUri::Parse(serverURL)),
      work_(net::make_work_guard(ioc_)),
      strand_(net::make_strand(ioc_)),
      ws_(strand_),
      resolver_(strand_),
      pause_(strand_),
      closeTimer_(strand_) {
    ws_.auto_fragment(false);
    ws_.read_message_max(kMessageLimit);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
    receiveThread_ = std::thread([this] { RunReceive(); });
    sendThread_ = std::thread([this] { RunSend(); });
}

WsClient::~WsClient() {
    stopping_.store(true);
    // Wakes the send worker wherever it waits: for the connection to open, or on the queue.
    SetState(SocketState::Closed);
    sendQueue_.enqueue(std::string());
    net::post(strand_, [this] { Shutdown(); });
    // The io_context runs until the send worker is gone, so a write in flight completes (the
    // close makes it) and wakes the worker.
    sendThread_.join();
    closed_.wait(false);  // bounded by kCloseTimeout
    // Beast keeps timers of its own (the handshake's, the close's): nothing more is wanted from
    // this io_context, so it stops instead of waiting them out.
    ioc_.stop();
    receiveThread_.join();
}

void WsClient::SetState(SocketState state) {
    state_.store(state, std::memory_order_release);
    state_.notify_all();
}

Task<WsOutcome> WsClient::Connect() {
    log_.Info("Connecting to: " + serverUri_.text);
    auto task = Task<WsOutcome>::Make(dispatcher_);
    task.Then([this, alive = uiLife_.Watch()](const WsOutcome& outcome) {
        if (alive && !outcome.Failed()) FinishConnect();
    });
    SetState(SocketState::Connecting);
    net::post(strand_, [this, task] { StartConnect(task); });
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

void WsClient::StartConnect(Task<WsOutcome> task) {
    if (stopping_) return FailConnect(task, net::error::operation_aborted);
    beast::error_code ec;
    auto address = net::ip::make_address(serverUri_.host, ec);
    auto& tcpStream = beast::get_lowest_layer(ws_);
    tcpStream.expires_after(kTcpConnectTimeout);
    if (!ec) {
        tcpStream.async_connect(tcp::endpoint(address, serverUri_.port),
                                [this, task](beast::error_code e) { OnTcpConnected(task, e); });
        return;
    }
    resolver_.async_resolve(
        serverUri_.host, std::to_string(serverUri_.port),
        [this, task](beast::error_code e, tcp::resolver::results_type results) mutable {
            if (e) return FailConnect(task, e);
            beast::get_lowest_layer(ws_).async_connect(
                results, [this, task](beast::error_code e2, const tcp::endpoint&) {
                    OnTcpConnected(task, e2);
                });
        });
}

void WsClient::OnTcpConnected(Task<WsOutcome> task, beast::error_code ec) {
    if (ec) return FailConnect(task, ec);
    if (stopping_) return FailConnect(task, net::error::operation_aborted);
    beast::get_lowest_layer(ws_).expires_never();
    if (!offeredSubprotocol_.empty()) {
        ws_.set_option(websocket::stream_base::decorator(
            [offer = offeredSubprotocol_](websocket::request_type& request) {
                request.set(beast::http::field::sec_websocket_protocol, offer);
            }));
    }
    auto response = std::make_shared<websocket::response_type>();
    ws_.async_handshake(*response, serverUri_.hostHeader, serverUri_.target,
                        [this, task, response](beast::error_code e) {
                            if (!e)
                                selectedSubprotocol_ = std::string(
                                    (*response)[beast::http::field::sec_websocket_protocol]);
                            OnHandshake(task, e);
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

void WsClient::OnHandshake(Task<WsOutcome> task, beast::error_code ec) {
    if (ec) return FailConnect(task, ec);
    if (stopping_) return FailConnect(task, net::error::operation_aborted);
    SetState(SocketState::Open);
    ReadSome();
    task.Complete(WsOutcome{});
}

void WsClient::FailConnect(Task<WsOutcome>& task, beast::error_code ec) {
    SetState(SocketState::Aborted);
    task.Complete(WsOutcome{ec.message()});
}

Task<WsOutcome> WsClient::Disconnect() {
    auto task = Task<WsOutcome>::Make(dispatcher_);
    SocketState open = SocketState::Open;
    if (!state_.compare_exchange_strong(open, SocketState::Closing)) {
        task.Complete(WsOutcome{"the connection is not open"});
        return task;
    }
    state_.notify_all();
    net::post(strand_, [this, task] { StartClose(task); });
    return task;
}

void WsClient::StartClose(Task<WsOutcome> task) {
    if (closeStarted_ || !ws_.is_open()) {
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

void WsClient::Send(std::string message) {
    sendQueue_.enqueue(std::move(message));
}

void WsClient::Detach() {
    uiLife_.End();
    ConnectionOpened.Clear();
    ConnectionFailed.Clear();
}

void WsClient::RunSend() {
    log_.Info("WebSocket Message Sender looping.");
    std::string item;
    for (;;) {
        sendQueue_.wait_dequeue(item);
        if (stopping_) return;
        SocketState state = State();
        while ((state == SocketState::None || state == SocketState::Connecting) && !stopping_) {
            state_.wait(state, std::memory_order_acquire);
            state = State();
        }
        if (stopping_) return;
        if (state != SocketState::Open) {
            log_.Warning("WebSocket send failed: the connection is not open (" +
                         std::string(SocketStateName(state)) + ")");
            return;
        }
        writeDone_.store(false, std::memory_order_relaxed);
        net::post(strand_, [this, &item] {
            auto finish = [this](beast::error_code ec) {
                writeResult_ = ec;
                writeDone_.store(true, std::memory_order_release);
                writeDone_.notify_one();
            };
            if (shutDown_ || !ws_.is_open()) return finish(net::error::not_connected);
            ws_.text(true);
            ws_.async_write(net::buffer(item),
                            [finish](beast::error_code ec, std::size_t) { finish(ec); });
        });
        writeDone_.wait(false, std::memory_order_acquire);
        if (writeResult_) {
            if (stopping_) return;
            log_.Warning("WebSocket send failed: " + writeResult_.message());
            SocketState open = SocketState::Open;
            if (state_.compare_exchange_strong(open, SocketState::Aborted)) state_.notify_all();
            return;
        }
    }
}

void WsClient::RunReceive() {
    log_.Info("WebSocket Message Receiver looping.");
    ioc_.run();
}

void WsClient::ReadSome() {
    ws_.async_read_some(net::buffer(buffer_),
                        [this](beast::error_code ec, std::size_t n) { OnReadSome(ec, n); });
}

void WsClient::OnReadSome(beast::error_code ec, std::size_t bytes) {
    if (ec) return OnReadFailed(ec);
    stream_.bytes.append(buffer_.data(), bytes);
    if (!warnedLarge_ && stream_.bytes.size() > MAXREADSIZE) {
        warnedLarge_ = true;
        log_.Warning("Message is bigger than expected!");
    }
    if (!ws_.is_message_done()) return ReadSome();
    warnedLarge_ = false;
    std::string text;
    if (ws_.got_text())
        text = CommunicationUtils::StreamToString(stream_, TextEncoding::UTF8);
    else
        stream_ = ByteStream{};
    if (!text.empty()) {
        receiveQueue_.enqueue(std::move(text));
        return ReadSome();
    }
    pause_.expires_after(kPause);
    pause_.async_wait([this](beast::error_code e) {
        if (!e && !shutDown_) ReadSome();
    });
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
    log_.Warning("WebSocket receive failed: " + ec.message());
    SetState(SocketState::Aborted);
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
