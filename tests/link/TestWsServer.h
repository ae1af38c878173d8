#pragma once
// A scripted WebSocket server on an ephemeral 127.0.0.1 port: each accepted connection is
// upgraded and handed to the script, one connection at a time, on the server's own thread.
// A script that throws (the client went away) just ends that connection.
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <functional>
#include <string>
#include <thread>

namespace tally::test {

class TestWsServer {
public:
    using Ws = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;
    using Script = std::function<void(Ws&)>;

    explicit TestWsServer(Script script, bool upgrade = true)
        : script_(std::move(script)), upgrade_(upgrade) {
        boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
        acceptor_.open(endpoint.protocol());
        acceptor_.bind(endpoint);
        acceptor_.listen();
        port_ = acceptor_.local_endpoint().port();
        thread_ = std::thread([this] { Run(); });
    }
    ~TestWsServer() {
        stop_ = true;
        boost::asio::io_context ioc;
        boost::asio::ip::tcp::socket poke(ioc);
        boost::system::error_code ec;
        poke.connect({boost::asio::ip::make_address("127.0.0.1"), port_}, ec);
        thread_.join();
    }
    unsigned short Port() const { return port_; }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(port_); }

    // Helpers for scripts.
    static std::string ReadText(Ws& ws) {
        boost::beast::flat_buffer buffer;
        ws.read(buffer);
        return boost::beast::buffers_to_string(buffer.data());
    }
    static void WriteText(Ws& ws, const std::string& text) {
        ws.text(true);
        ws.write(boost::asio::buffer(text));
    }
    // Reads until the client's close frame or a broken connection; returns the close code.
    static int ReadUntilClosed(Ws& ws) {
        boost::beast::flat_buffer buffer;
        boost::system::error_code ec;
        while (!ec) ws.read(buffer, ec);
        return ec == boost::beast::websocket::error::closed ? ws.reason().code : -1;
    }
    static void Drop(Ws& ws) {
        boost::system::error_code ec;
        ws.next_layer().set_option(boost::asio::socket_base::linger(true, 0), ec);
        ws.next_layer().close(ec);
    }

private:
    void Run() {
        for (;;) {
            boost::asio::ip::tcp::socket socket(ioc_);
            boost::system::error_code ec;
            acceptor_.accept(socket, ec);
            if (stop_ || ec) return;
            Ws ws(std::move(socket));
            ws.auto_fragment(false);
            ws.read_message_max(0);
            try {
                if (upgrade_) ws.accept();
                script_(ws);
            } catch (const std::exception&) {
            }
        }
    }

    boost::asio::io_context ioc_;
    boost::asio::ip::tcp::acceptor acceptor_{ioc_};
    Script script_;
    bool upgrade_;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tally::test
