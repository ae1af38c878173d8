#pragma once
// A one-connection WebSocket server on 127.0.0.1 that plays a script: after the handshake the
// script gets the stream (and under it the raw socket) on the server's own thread, so it can
// write frames byte by byte, cut them short or drop the connection.
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace tally::test {

class ScriptedServer {
public:
    using Stream = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;
    using Script = std::function<void(Stream& ws, ScriptedServer& server)>;

    explicit ScriptedServer(Script script)
        : acceptor_(ioc_, {boost::asio::ip::make_address("127.0.0.1"), 0}),
          script_(std::move(script)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        boost::system::error_code ec;
        acceptor_.close(ec);
        thread_.join();
    }
    unsigned short Port() const { return acceptor_.local_endpoint().port(); }
    bool Stopping() const { return stop_; }

    // An unmasked server frame: its header for `length` payload bytes.
    static std::string FrameHeader(int opcode, bool fin, uint64_t length) {
        std::string out;
        out.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
        if (length < 126) {
            out.push_back(static_cast<char>(length));
        } else if (length <= 0xFFFF) {
            out.push_back(126);
            out.push_back(static_cast<char>(length >> 8));
            out.push_back(static_cast<char>(length & 0xFF));
        } else {
            out.push_back(127);
            for (int shift = 56; shift >= 0; shift -= 8)
                out.push_back(static_cast<char>((length >> shift) & 0xFF));
        }
        return out;
    }
    static std::string TextFrame(std::string_view payload) {
        return FrameHeader(1, true, payload.size()) + std::string(payload);
    }

private:
    void Run() {
        boost::system::error_code ec;
        Stream ws(ioc_);
        acceptor_.accept(ws.next_layer(), ec);
        if (ec) return;
        ws.accept(ec);
        if (ec) return;
        script_(ws, *this);
        // Keep the socket until the test is done, unless the script closed it.
        while (!stop_ && ws.next_layer().is_open())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    boost::asio::io_context ioc_;
    boost::asio::ip::tcp::acceptor acceptor_;
    Script script_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tally::test
