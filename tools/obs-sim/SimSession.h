#pragma once
// SimSession: one client of obs-sim. Reads requests, has the shared state answer them, and
// writes replies and events through one queue, so one write is under way at a time. Lives on
// the server's thread.
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <deque>
#include <memory>
#include <string>

#include "SimOptions.h"
#include "SimProtocol.h"

namespace obssim {

class ObsSimServer;

class SimSession : public std::enable_shared_from_this<SimSession> {
public:
    SimSession(boost::asio::ip::tcp::socket socket, ObsSimServer& server, int id);
    void Run();
    // Queues an event message (no "message-id").
    void PushEvent(std::string text);
    void Close();

private:
    enum class Kind { Text, Binary, CloseFrame, Drop, Freeze };
    struct Outgoing {
        Kind kind;
        std::string payload;
        bool delayed = false;
        std::uint16_t closeCode =
            1001;  // CloseFrame: 1001 "Server stopping" unless the protocol says otherwise
    };

    void AcceptFirstSubprotocol();
    void OnAccept(boost::beast::error_code ec);
    void Read();
    void OnRead(boost::beast::error_code ec, std::size_t bytes);
    void Enqueue(Outgoing item);
    void WriteNext();
    void WriteFragment(std::size_t index);
    void OnWritten(boost::beast::error_code ec);

    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer buffer_;
    boost::asio::steady_timer delay_;
    ObsSimServer& server_;
    const SimOptions& options_;
    int id_;
    int requests_ = 0;
    int replies_ = 0;
    bool bigSent_ = false;
    bool accepted_ = false;  // the handshake is through: messages may go out
    bool writing_ = false;
    bool done_ = false;  // closed or dropped: nothing more goes out
    std::deque<Outgoing> queue_;
    std::vector<std::string> fragments_;
    SimProtocol protocol_;
};

}  // namespace obssim
