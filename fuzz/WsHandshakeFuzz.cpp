// The WebSocket handshake answer, as the real client reads it: the app's OBS client (WsClient
// behind ObsProtocolClient, as the session dials) connects to a loopback server that reads the
// upgrade request and writes the fuzzer's bytes as its HTTP answer, then what follows as raw
// bytes, then ends the stream.
//
// Input: byte 0 picks a password (bit 0), the rest up to the first NUL is the answer, in which
// "@A" stands for the right Sec-WebSocket-Accept value of the client's key (so the fuzzer can
// reach the upgraded socket, and the chosen subprotocol that picks the protocol version); what
// follows the NUL is written after the answer. The attempt ends exactly once, the line is
// never open after an answer that is not "101", and the client notices the end of the stream.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket/detail/hybi13.hpp>
#include <chrono>
#include <thread>

#include "FuzzSupport.h"
#include "engine/Dispatcher.h"
#include "link/ObsProtocolClient.h"

using namespace tally;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

std::string HeaderValue(std::string_view request, std::string_view name) {
    for (std::size_t at = 0; at < request.size();) {
        std::size_t end = request.find("\r\n", at);
        if (end == std::string_view::npos) end = request.size();
        std::string_view line = request.substr(at, end - at);
        at = end + 2;
        if (line.size() <= name.size() || line[name.size()] != ':') continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(line[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (!same) continue;
        line.remove_prefix(name.size() + 1);
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        return std::string(line);
    }
    return {};
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string_view input = fuzz::AsText(data, size);
    const bool withPassword = input[0] & 1;
    input.remove_prefix(1);
    const auto nul = input.find('\0');
    std::string answer(input.substr(0, nul));
    std::string after(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));

    net::io_context ioc;
    tcp::acceptor acceptor(ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    const auto port = acceptor.local_endpoint().port();

    MemoryLogSink sink{false};
    Log log{sink};
    Dispatcher dispatcher;
    FakeClock clock;
    int opened = 0, failedEvents = 0, outcomes = 0;
    bool failed = false;
    {
        auto client =
            MakeObsClient("ws://127.0.0.1:" + std::to_string(port),
                          withPassword ? std::optional<std::string>("pa55-word") : std::nullopt,
                          log, dispatcher, clock);
        client->ConnectionOpened.Add([&] { ++opened; });
        client->ConnectionFailed.Add([&] { ++failedEvents; });
        client->Connect().Then([&](const WsOutcome& outcome) {
            ++outcomes;
            failed = outcome.Failed();
        });

        // libFuzzer's timer signal interrupts blocking calls: those are tried again.
        const auto interrupted = [](const boost::system::error_code& ec) {
            return ec == net::error::interrupted;
        };
        tcp::socket socket(ioc);
        boost::system::error_code ec;
        do acceptor.accept(socket, ec);
        while (interrupted(ec));
        if (ec) fuzz::Fail("the client never dialled");
        std::string request;
        do net::read_until(socket, net::dynamic_buffer(request), "\r\n\r\n", ec);
        while (interrupted(ec));
        if (!ec) {
            boost::beast::websocket::detail::sec_ws_accept_type accept;
            boost::beast::websocket::detail::make_sec_ws_accept(
                accept, HeaderValue(request, "Sec-WebSocket-Key"));
            answer =
                ReplaceAll(std::move(answer), "@A", std::string_view(accept.data(), accept.size()));
            for (std::string_view bytes : {std::string_view(answer), std::string_view(after)}) {
                while (!bytes.empty() && (!ec || interrupted(ec))) {
                    ec.clear();
                    bytes.remove_prefix(socket.write_some(net::buffer(bytes), ec));
                }
            }
        }
        socket.shutdown(tcp::socket::shutdown_send, ec);

        // The set-up steps run from the dispatcher; the fake clock lets the set-up time-outs
        // pass within a few rounds.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (outcomes == 0 || client->IsConnecting() || client->IsConnectionOpen()) {
            if (std::chrono::steady_clock::now() > until)
                fuzz::Fail("the client did not notice the end of the stream");
            dispatcher.Drain();
            clock.Advance(0.25);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        dispatcher.Drain();
        client->Detach();
    }
    dispatcher.Drain();
    if (outcomes != 1) fuzz::Fail("the attempt did not end exactly once");
    if (opened > 1) fuzz::Fail("the connection opened more than once");
    if (opened && answer.rfind("HTTP/1.1 101", 0) != 0)
        fuzz::Fail("the line opened after an answer that is not 101");
    if (opened && failed) fuzz::Fail("an attempt that failed reported an open line");
    return 0;
}
