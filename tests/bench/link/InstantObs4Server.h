#pragma once
// An obs-websocket 4.x server that answers at once: each text request gets its reply, with the
// request's "message-id" echoed, before the next is read. GetAuthRequired says no password is
// needed (obs-websocket-js asks it first); every other request gets a GetStreamingStatus reply.
// One thread per connection, each blocked in its read while nothing comes: idle, it costs
// nothing, so a round trip measured against it is the client's and the socket's time.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace tally::bench {

class InstantObs4Server {
public:
    InstantObs4Server() {
        namespace net = boost::asio;
        acceptor_.open(net::ip::tcp::v4());
        acceptor_.set_option(net::socket_base::reuse_address(true));
        acceptor_.bind({net::ip::make_address("127.0.0.1"), 0});
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        acceptThread_ = std::thread([this] { Accept(); });
    }
    ~InstantObs4Server() {
        namespace net = boost::asio;
        boost::system::error_code ec;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (auto& socket : sockets_) socket->shutdown(net::ip::tcp::socket::shutdown_both, ec);
        }
        net::io_context ioc;
        net::ip::tcp::socket poke(ioc);
        poke.connect({net::ip::make_address("127.0.0.1"), port_}, ec);  // wakes the accept
        acceptThread_.join();
        for (auto& t : connections_) t.join();
    }
    unsigned short Port() const { return port_; }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port_); }

    // The reply to `request`, as this server writes it.
    static std::string Reply(std::string_view request) {
        std::string id;
        constexpr std::string_view key = "\"message-id\":\"";
        if (auto at = request.find(key); at != std::string_view::npos) {
            auto end = request.find('"', at + key.size());
            if (end != std::string_view::npos)
                id = std::string(request.substr(at + key.size(), end - at - key.size()));
        }
        if (request.find("\"GetAuthRequired\"") != std::string_view::npos)
            return R"({"authRequired":false,"message-id":")" + id + R"(","status":"ok"})";
        return R"({"message-id":")" + id +
               R"(","preview-only":false,"rec-timecode":"00:00:02.566","recording":true,"recording-paused":false,"status":"ok","streaming":false,"virtualcam":false})";
    }

private:
    using Socket = boost::asio::ip::tcp::socket;

    void Accept() {
        for (;;) {
            auto socket = std::make_shared<Socket>(ioc_);
            boost::system::error_code ec;
            acceptor_.accept(*socket, ec);
            std::lock_guard lock(mutex_);
            if (stopping_ || ec) return;
            sockets_.push_back(socket);
            connections_.emplace_back([socket] { Serve(*socket); });
        }
    }
    static void Serve(Socket& socket) {
        namespace websocket = boost::beast::websocket;
        websocket::stream<Socket&> ws(socket);
        boost::system::error_code ec;
        ws.accept(ec);
        boost::beast::flat_buffer buffer;
        while (!ec) {
            ws.read(buffer, ec);
            if (ec) break;
            if (!ws.got_text()) {
                buffer.clear();
                continue;
            }
            const auto data = buffer.cdata();
            std::string reply =
                Reply(std::string_view(static_cast<const char*>(data.data()), data.size()));
            buffer.clear();
            ws.text(true);
            ws.write(boost::asio::buffer(reply), ec);
        }
    }

    boost::asio::io_context ioc_;
    boost::asio::ip::tcp::acceptor acceptor_{ioc_};
    unsigned short port_ = 0;
    std::mutex mutex_;
    bool stopping_ = false;
    std::list<std::shared_ptr<Socket>> sockets_;
    std::list<std::thread> connections_;
    std::thread acceptThread_;
};

}  // namespace tally::bench
