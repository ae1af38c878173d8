// The WebSocket receive path of the real client against a loopback server that writes frames
// the fuzzer chose, split into TCP writes of the fuzzer's size.
//
// Input: byte 0 picks the mode (even: frames built from descriptors; odd: raw bytes after the
// handshake), byte 1 the TCP write size (1 to 256). Built mode: each message is a header byte
// (bits 0-1: text, binary, text, empty text; bits 2-4: fragments - 1; bit 5: a ping between
// fragments; bit 6: the payload repeated to 64 times its length), two length bytes (big-endian),
// then the payload. At most one binary or empty message is played. The input ends with a close
// frame when byte 0 has bit 1 set, then the server stops sending. The texts the client queues must
// be exactly the well-formed, non-empty text messages before the first one that is not UTF-8, and
// the client must notice the end.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <thread>

#include "FuzzSupport.h"
#include "engine/Dispatcher.h"
#include "link/WsClient.h"

using namespace tally;
namespace net = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = net::ip::tcp;

namespace {

void AppendFrame(std::string& out, int opcode, bool fin, std::string_view payload) {
    out.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
    uint64_t n = payload.size();
    if (n < 126) {
        out.push_back(static_cast<char>(n));
    } else if (n <= 0xFFFF) {
        out.push_back(126);
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(n & 0xFF));
    } else {
        out.push_back(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>((n >> shift) & 0xFF));
    }
    out.append(payload);
}

bool IsUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

struct Plan {
    std::string bytes;                  // what the server writes after the handshake
    std::vector<std::string> expected;  // the texts the client must queue
    bool checkExpected = true;
};

Plan Build(std::string_view in) {
    Plan plan;
    if (in.size() < 2) return plan;
    const bool raw = in[0] & 1;
    const bool closeAtEnd = in[0] & 2;
    in.remove_prefix(2);
    if (raw) {
        plan.bytes = std::string(in);
        plan.checkExpected = false;
        return plan;
    }
    bool broken = false;
    int pauses = 0;  // a binary or empty message costs the client a 50 ms pause: one per input
    while (in.size() >= 3 && pauses < 1) {
        auto header = static_cast<unsigned char>(in[0]);
        size_t length =
            (static_cast<unsigned char>(in[1]) << 8) | static_cast<unsigned char>(in[2]);
        in.remove_prefix(3);
        length = std::min(length, in.size());
        std::string payload(in.substr(0, length));
        in.remove_prefix(length);
        const int kind = header & 3;
        if (kind == 3) payload.clear();
        if ((header & 0x40) && !payload.empty()) {
            std::string big;
            for (int i = 0; i < 64; ++i) big += payload;
            payload = std::move(big);
        }
        const int opcode = kind == 1 ? 2 : 1;
        const size_t fragments = 1 + ((header >> 2) & 7);
        const size_t step = std::max<size_t>(1, payload.size() / fragments);
        size_t at = 0;
        for (size_t f = 0; f < fragments; ++f) {
            const bool last = f + 1 == fragments;
            std::string_view piece = std::string_view(payload).substr(
                std::min(at, payload.size()), last ? std::string::npos : step);
            at += piece.size();
            AppendFrame(plan.bytes, f == 0 ? opcode : 0, last, piece);
            if ((header & 0x20) && !last) AppendFrame(plan.bytes, 9, true, "ping");
        }
        if (opcode == 2 || payload.empty()) {
            ++pauses;
        } else if (!broken) {
            if (IsUtf8(payload))
                plan.expected.push_back(payload);
            else
                broken = true;
        }
    }
    if (closeAtEnd) AppendFrame(plan.bytes, 8, true, std::string("\x03\xe9", 2));
    return plan;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = fuzz::AsText(data, size);
    Plan plan = Build(input);
    const size_t chunk = size >= 2 ? 1 + static_cast<unsigned char>(input[1]) : 256;

    net::io_context ioc;
    tcp::acceptor acceptor(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    const auto port = acceptor.local_endpoint().port();

    MemoryLogSink sink{false};
    Log log{sink};
    Dispatcher dispatcher;
    std::vector<std::string> received;
    {
        WsClient client("ws://127.0.0.1:" + std::to_string(port), log, dispatcher);
        client.Connect();
        websocket::stream<tcp::socket> server(ioc);
        boost::system::error_code ec;
        // libFuzzer's timer signal may interrupt a blocking call: the accept is tried again; an
        // interrupted handshake or write ends this input unjudged (the server did not send it).
        do acceptor.accept(server.next_layer(), ec);
        while (ec == net::error::interrupted);
        if (!ec) server.accept(ec);
        if (ec) {
            client.Detach();
            return 0;
        }
        tcp::socket& socket = server.next_layer();
        // The fuzzer's write size for the first 64 KiB, the rest at once.
        size_t at = 0;
        for (; at < plan.bytes.size() && at < 65536 && !ec; at += chunk)
            net::write(socket,
                       net::buffer(plan.bytes.data() + at, std::min(chunk, plan.bytes.size() - at)),
                       ec);
        if (at < plan.bytes.size() && !ec)
            net::write(socket, net::buffer(plan.bytes.data() + at, plan.bytes.size() - at), ec);
        const bool interrupted = ec == net::error::interrupted;
        socket.shutdown(tcp::socket::shutdown_send, ec);

        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (client.IsConnecting() || client.IsConnectionOpen()) {
            if (std::chrono::steady_clock::now() > until)
                fuzz::Fail("the client did not notice the end of the stream");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::string text;
        while (client.receiveQueue().try_dequeue(text)) received.push_back(std::move(text));
        dispatcher.Drain();
        client.Detach();
        if (interrupted) return 0;
    }
    dispatcher.Drain();
    if (plan.checkExpected && received != plan.expected) {
        __builtin_fprintf(stderr, "queued %zu texts, expected %zu\n", received.size(),
                          plan.expected.size());
        fuzz::Fail("the client queued other texts than the server sent");
    }
    return 0;
}
