#include "SimSession.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>

#include "ObsSimServer.h"

namespace obssim {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

// The server and its options are held by reference and must outlive the session. The last protocol
// argument differs from one id to the next, and the unsigned product wraps instead of overflowing.
SimSession::SimSession(net::ip::tcp::socket socket, ObsSimServer& server, int id)
    : ws_(std::move(socket)),
      delay_(ws_.get_executor()),
      server_(server),
      options_(server.Options()),
      id_(id),
      protocol_(options_.protocol, options_.password, static_cast<std::uint32_t>(id) * 7919u) {}

// Call this only once a shared_ptr owns the session, as shared_from_this needs one; that is why
// the constructor does not start the work. The stream options have to be set before the accept,
// which uses them for the handshake.
void SimSession::Run() {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    // Each write stays one frame, so the number of frames is decided by WriteNext's own splitting
    // and not by Beast.
    ws_.auto_fragment(false);
    // A message above 16 MiB fails the read, which ends the session through OnRead.
    ws_.read_message_max(16 * 1024 * 1024);
    if (protocol_.IsV5()) {
        // As OBS's 5.x server: select "obswebsocket.json" when the client offers it.
        ws_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
            // Keeps the header off a response that refuses the upgrade.
            if (response.result() != beast::http::status::switching_protocols) return;
            response.set(beast::http::field::sec_websocket_protocol, SimProtocol::kSubprotocol);
        }));
    }
    if (!protocol_.IsV5() && options_.acceptFirstSubprotocol) return AcceptFirstSubprotocol();
    ws_.async_accept([self = shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
}

// Reads the upgrade request by hand, because the header of the answer depends on what the client
// offered and must be set before the accept. The request and buffer are shared pointers so that
// they live until the read handler has run.
void SimSession::AcceptFirstSubprotocol() {
    namespace http = beast::http;
    auto request = std::make_shared<http::request<http::string_body>>();
    auto buffer = std::make_shared<beast::flat_buffer>();
    http::async_read(
        beast::get_lowest_layer(ws_), *buffer, *request,
        [self = shared_from_this(), request, buffer](beast::error_code ec, std::size_t) {
            if (ec) return self->server_.Forget(self.get());
            std::string offered(request->base()[http::field::sec_websocket_protocol]);
            // Takes the text before the first comma and trims spaces: "a , b" gives "a". An absent
            // header gives an empty string, and then no subprotocol is announced.
            std::string first = offered.substr(0, offered.find(','));
            while (!first.empty() && first.back() == ' ') first.pop_back();
            while (!first.empty() && first.front() == ' ') first.erase(0, 1);
            if (!first.empty())
                self->ws_.set_option(
                    websocket::stream_base::decorator([first](websocket::response_type& response) {
                        response.set(http::field::sec_websocket_protocol, first);
                    }));
            self->ws_.async_accept(*request, [self](beast::error_code e) { self->OnAccept(e); });
        });
}

void SimSession::OnAccept(beast::error_code ec) {
    if (ec) return server_.Forget(this);
    accepted_ = true;
    // The greeting goes first, before what came while the handshake was under way.
    std::vector<std::string> greeting = protocol_.Greeting();
    for (auto it = greeting.rbegin(); it != greeting.rend(); ++it)
        queue_.push_front({Kind::Text, std::move(*it)});
    if (!writing_ && !done_) WriteNext();
    Read();
}

void SimSession::Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t n) {
        self->OnRead(ec, n);
    });
}

void SimSession::OnRead(beast::error_code ec, std::size_t) {
    if (ec) {
        done_ = true;
        return server_.Forget(this);
    }
    // A close or drop may have been written while this read was pending; its message is then
    // ignored.
    if (done_) return;
    std::string text = beast::buffers_to_string(buffer_.data());
    // async_read appends to the buffer, so without this the next message would arrive glued to
    // this one.
    buffer_.consume(buffer_.size());
    if (!ws_.got_text()) return Read();  // obs-websocket ignores binary frames
    ++requests_;
    server_.LogRequest(id_, text);
    auto result = protocol_.Receive(text, server_.State(), Clock::now());
    // Broadcast before the replies are queued, so a change is announced ahead of its answer.
    if (options_.events && !result.events.empty()) server_.Broadcast(result.events);
    for (auto& reply : result.replies) {
        ++replies_;
        // The counter goes up first, so with binaryEvery 3 the extra frame precedes the third,
        // sixth and ninth reply.
        if (options_.binaryEvery > 0 && replies_ % options_.binaryEvery == 0)
            Enqueue({Kind::Binary, std::string("\x00\x01\x02\xff", 4)});
        if (options_.garbageEvery > 0 && replies_ % options_.garbageEvery == 0)
            Enqueue({Kind::Text, "this is not JSON"});
        Enqueue({Kind::Text, std::move(reply), true});
        if (options_.bigMessage > 0 && !bigSent_) {
            bigSent_ = true;
            std::string big = "{\"update-type\":\"Padding\",\"padding\":\"";
            std::size_t tail = 2;
            // The padding is sized so that the message has exactly bigMessage bytes: the prefix is
            // 36 bytes and the tail 2, so 1000 gives 962 "x". At 38 or less there is no room for
            // the JSON frame and the message is plain "x" text.
            if (options_.bigMessage > big.size() + tail) {
                big.append(options_.bigMessage - big.size() - tail, 'x');
                big += "\"}";
            } else {
                big.assign(options_.bigMessage, 'x');
            }
            Enqueue({Kind::Text, std::move(big)});
        }
    }
    // Where the real server reports a change only once it has answered the request.
    if (options_.events && !result.eventsAfter.empty()) server_.Broadcast(result.eventsAfter);
    // From here each early return skips Read, so no further request is taken. The ending goes
    // through the queue, so replies already queued are sent first: with dropAfter 2, the second
    // request is still answered. A close asked for by the protocol wins over the test options.
    if (result.close) {
        Outgoing close{Kind::CloseFrame, result.close->reason};
        close.closeCode = result.close->code;
        return Enqueue(std::move(close));
    }
    if (options_.dropAfter > 0 && requests_ >= options_.dropAfter) return Enqueue({Kind::Drop, {}});
    if (options_.freezeAfter > 0 && requests_ >= options_.freezeAfter)
        return Enqueue({Kind::Freeze, {}});
    if (options_.closeAfter > 0 && requests_ >= options_.closeAfter)
        return Enqueue({Kind::CloseFrame, {}});
    Read();
}

void SimSession::PushEvent(std::string text) {
    // The protocol object gives the event in this client's form, or nothing when the client is not
    // to get it.
    if (auto event = protocol_.Event(text)) Enqueue({Kind::Text, std::move(*event)});
}

void SimSession::Close() {
    PushEvent("{\"update-type\":\"Exiting\"}");
    Enqueue({Kind::CloseFrame, {}});
}

void SimSession::Enqueue(Outgoing item) {
    if (done_) return;
    queue_.push_back(std::move(item));
    // Before the handshake is through its answer may still be on its way: one write at a time.
    if (accepted_ && !writing_) WriteNext();
}

void SimSession::WriteNext() {
    if (queue_.empty() || done_) {
        writing_ = false;
        return;
    }
    writing_ = true;
    Outgoing& item = queue_.front();
    // The flag is cleared so that the second pass sends the item. writing_ stays true during the
    // wait, so nothing overtakes it, and the delays add up: two replies queued together at 100 ms
    // leave after about 100 and 200 ms.
    if (item.delayed && options_.delayMs > 0) {
        item.delayed = false;
        delay_.expires_after(std::chrono::milliseconds(options_.delayMs));
        delay_.async_wait([self = shared_from_this()](beast::error_code) { self->WriteNext(); });
        return;
    }
    auto self = shared_from_this();
    switch (item.kind) {
        case Kind::Freeze:
            // No read is pending, so Beast answers no ping; the server keeps the socket open.
            done_ = true;
            queue_.clear();
            writing_ = false;
            // No operation of this session is pending to hold it, so the server takes a pointer;
            // otherwise the destructor would close the socket.
            server_.KeepFrozen(self);
            return;
        case Kind::Drop: {
            done_ = true;
            auto& socket = beast::get_lowest_layer(ws_).socket();
            beast::error_code ignored;
            // Lingering for zero seconds makes the close a TCP reset, so the client sees a broken
            // connection and no close frame.
            socket.set_option(net::socket_base::linger(true, 0), ignored);
            socket.close(ignored);
            queue_.clear();
            writing_ = false;
            return;
        }
        case Kind::CloseFrame:
            // Set before the close starts, so nothing can be queued behind the close frame. For
            // code 1001 the payload is not used.
            done_ = true;
            ws_.async_close(
                item.closeCode == 1001
                    ? websocket::close_reason(websocket::close_code::going_away, "Server stopping")
                    : websocket::close_reason(static_cast<websocket::close_code>(item.closeCode),
                                              item.payload),
                [self](beast::error_code) { self->queue_.clear(); });
            return;
        case Kind::Binary:
            ws_.binary(true);
            ws_.async_write(net::buffer(item.payload),
                            [self](beast::error_code ec, std::size_t) { self->OnWritten(ec); });
            return;
        case Kind::Text: {
            ws_.text(true);
            int parts = std::max(1, options_.fragments);
            if (parts == 1 || item.payload.size() < 2) {
                ws_.async_write(net::buffer(item.payload),
                                [self](beast::error_code ec, std::size_t) { self->OnWritten(ec); });
                return;
            }
            fragments_.clear();
            std::size_t size = item.payload.size();
            // Capped at the payload's size so that no piece is empty. Ten bytes in three parts are
            // cut at 3 and 6, giving lengths 3, 3 and 4. A cut may fall inside a UTF-8 character,
            // which WebSocket allows between frames.
            std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(parts), size);
            for (std::size_t i = 0; i < n; ++i)
                fragments_.push_back(
                    item.payload.substr(size * i / n, size * (i + 1) / n - size * i / n));
            WriteFragment(0);
            return;
        }
    }
}

// Sends one frame and chains the next from its handler; `last` sets the final-frame flag.
// fragments_ must stay unchanged until then, which holds because writing_ blocks the next message.
void SimSession::WriteFragment(std::size_t index) {
    bool last = index + 1 == fragments_.size();
    ws_.async_write_some(
        last, net::buffer(fragments_[index]),
        [self = shared_from_this(), index, last](beast::error_code ec, std::size_t) {
            if (ec || last) return self->OnWritten(ec);
            self->WriteFragment(index + 1);
        });
}

void SimSession::OnWritten(beast::error_code ec) {
    if (ec) {
        done_ = true;
        queue_.clear();
        writing_ = false;
        return;
    }
    // Removed only now, because the write's buffer pointed into the front item's payload.
    queue_.pop_front();
    WriteNext();
}

}  // namespace obssim
