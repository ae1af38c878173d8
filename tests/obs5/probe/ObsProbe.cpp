// A scripted WebSocket probe for exploring a real OBS WebSocket server on loopback.
//
//   obs5_probe PORT [--subprotocol NAME] [--password PW] [--events MASK] < script
//
// Script lines, run in order:
//   {...}        sent as one text message
//   identify     sends the 5.x Identify built from the Hello received (authentication from
//                --password when Hello asks for it)
//   sleep MS     waits
//   close        sends a normal close
// Everything received is printed with the milliseconds since the socket opened, as is the
// subprotocol the server selected in its handshake answer and the close code it sends.
#include <openssl/evp.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace json = boost::json;
using tcp = asio::ip::tcp;

namespace {

// Hashes the raw bytes of the text and returns the digest itself as Base64, not its hex form.
// Identify() chains two of these calls, so the text returned by the first becomes part of the
// input of the second.
std::string Base64Sha256(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    // Base64 writes 4 characters for each started group of 3 bytes, so the 32-byte digest needs 4
    // * ((32 + 2) / 3) = 44. EVP_EncodeBlock also adds a NUL that its result does not count; it
    // lands on the string's own terminator.
    std::string out(4 * ((length + 2) / 3), '\0');
    int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest, int(length));
    out.resize(std::size_t(written));
    return out;
}

struct Probe {
    std::string port;
    std::optional<std::string> subprotocol;
    std::optional<std::string> password;
    int events = 0;
    std::vector<std::string> script;

    asio::io_context io;
    websocket::stream<beast::tcp_stream> ws{io};
    // Set by Run() when the handshake ends, and the zero point for Ms(), so nothing may print a
    // time before that.
    std::chrono::steady_clock::time_point opened;
    // The "d" object of the first message with op 0; empty until Reader() has seen it, and not
    // replaced by later ones.
    std::optional<json::object> hello;
    // Set by Reader() when reading ends; Writer() and the final wait in Run() poll it. A plain
    // bool is enough because all the coroutines run on the one thread that calls io.run().
    bool done = false;

    long Ms() const {
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - opened)
                        .count());
    }

    // Runs beside Writer() until a read fails, which is also how a close shows up, whichever side
    // began it. The error comes back as a value, so the close code and reason can be printed
    // before the coroutine ends.
    asio::awaitable<void> Reader() {
        beast::flat_buffer buffer;
        for (;;) {
            auto [error, size] =
                co_await ws.async_read(buffer, asio::as_tuple(asio::use_awaitable));
            (void)size;
            if (error) {
                std::cout << Ms() << " closed: " << error.message() << " code=" << ws.reason().code
                          << " reason=\"" << std::string(ws.reason().reason.c_str()) << "\""
                          << std::endl;
                done = true;
                co_return;
            }
            std::string text = beast::buffers_to_string(buffer.data());
            // async_read appends to the buffer, so without this each message would be printed with
            // all earlier ones in front of it.
            buffer.consume(buffer.size());
            std::cout << Ms() << " <- " << (ws.got_text() ? "" : "[binary] ") << text << std::endl;
            // Text that is not JSON, or not an object with op 0, is printed above and otherwise
            // passed over, so the search goes on with the next message.
            if (!hello) {
                boost::system::error_code ec;
                json::value value = json::parse(text, ec);
                if (!ec && value.is_object() && value.as_object().contains("op") &&
                    value.at("op") == 0)
                    hello = value.at("d").as_object();
            }
        }
    }

    // Uses whatever Hello has arrived by now. If the script reaches "identify" too early, the
    // message goes out without authentication; a "sleep" line before it gives Reader() time.
    std::string Identify() const {
        json::object d{{"rpcVersion", 1}};
        if (hello && hello->contains("authentication")) {
            const auto& auth = hello->at("authentication").as_object();
            // Two rounds in a fixed order: password plus salt gives the secret, then secret plus
            // challenge gives the answer. A missing --password counts as an empty one.
            std::string secret =
                Base64Sha256(password.value_or("") + std::string(auth.at("salt").as_string()));
            d["authentication"] =
                Base64Sha256(secret + std::string(auth.at("challenge").as_string()));
        }
        d["eventSubscriptions"] = events;
        return json::serialize(json::object{{"op", 1}, {"d", d}});
    }

    asio::awaitable<void> Writer() {
        asio::steady_timer timer(io);
        for (const std::string& line : script) {
            // Looked at only between lines, so a sleep already under way runs to its end after the
            // server has closed.
            if (done) break;
            if (line.rfind("sleep ", 0) == 0) {
                // "sleep 250" leaves "250" after the 6 characters of the prefix. A value that is
                // no number throws, and the exception passes through Run() to the handler in
                // main().
                timer.expires_after(std::chrono::milliseconds(std::stol(line.substr(6))));
                co_await timer.async_wait(asio::use_awaitable);
                continue;
            }
            if (line == "close") {
                std::cout << Ms() << " -> close 1000" << std::endl;
                co_await ws.async_close(websocket::close_code::normal,
                                        asio::as_tuple(asio::use_awaitable));
                continue;
            }
            // Any line that is not a keyword goes out unchecked, so malformed messages can be
            // tried too. The string must outlive the write, since asio::buffer only points at it.
            std::string text = line == "identify" ? Identify() : line;
            std::cout << Ms() << " -> " << text << std::endl;
            auto [error, size] =
                co_await ws.async_write(asio::buffer(text), asio::as_tuple(asio::use_awaitable));
            (void)size;
            if (error) std::cout << Ms() << " write failed: " << error.message() << std::endl;
        }
    }

    // A failed resolve or connect throws and ends in main()'s handler. The handshake returns its
    // error instead, so a refusal is still printed with its status and header fields.
    asio::awaitable<void> Run() {
        tcp::resolver resolver(io);
        auto endpoints = co_await resolver.async_resolve("127.0.0.1", port, asio::use_awaitable);
        co_await beast::get_lowest_layer(ws).async_connect(endpoints, asio::use_awaitable);
        // The decorator edits the upgrade request, so it has to be in place before async_handshake
        // sends it.
        if (subprotocol)
            ws.set_option(
                websocket::stream_base::decorator([this](websocket::request_type& request) {
                    request.set(http::field::sec_websocket_protocol, *subprotocol);
                }));
        websocket::response_type response;
        auto begin = std::chrono::steady_clock::now();
        auto [error] = co_await ws.async_handshake(response, "127.0.0.1:" + port, "/",
                                                   asio::as_tuple(asio::use_awaitable));
        opened = std::chrono::steady_clock::now();
        std::cout << "handshake: " << (error ? error.message() : "ok") << " in "
                  << std::chrono::duration_cast<std::chrono::microseconds>(opened - begin).count()
                  << " us; status " << response.result_int() << "; Sec-WebSocket-Protocol: "
                  << (response.count(http::field::sec_websocket_protocol)
                          ? std::string(response[http::field::sec_websocket_protocol])
                          : "(none)")
                  << std::endl;
        for (const auto& field : response)
            std::cout << "  " << field.name_string() << ": " << field.value() << std::endl;
        if (error) co_return;
        beast::get_lowest_layer(ws).expires_never();
        // Reading has to go on while Writer() sleeps or sends. The stream allows one read and one
        // write at a time, which holds because each coroutine awaits its operation before starting
        // the next.
        asio::co_spawn(io, Reader(), asio::detached);
        co_await Writer();
        asio::steady_timer timer(io);
        // Gives late answers and the closing handshake up to 30 * 100 ms, about 3 seconds, and
        // stops early once Reader() is done.
        for (int i = 0; i < 30 && !done; ++i) {
            timer.expires_after(std::chrono::milliseconds(100));
            co_await timer.async_wait(asio::use_awaitable);
        }
        // Closing the socket makes the pending read fail, so Reader() finishes and io.run() has no
        // work left and returns.
        if (!done) beast::get_lowest_layer(ws).close();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: obs5_probe PORT [--subprotocol NAME] [--password PW] [--events MASK] "
                     "< script\n";
        return 2;
    }
    Probe probe;
    probe.port = argv[1];
    // Options are taken in pairs of name and value; an unknown name is skipped with its value, and
    // a last name without a value is ignored.
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--subprotocol")
            probe.subprotocol = argv[i + 1];
        else if (option == "--password")
            probe.password = argv[i + 1];
        else if (option == "--events")
            probe.events = std::stoi(argv[i + 1]);
    }
    // The whole script is read before connecting, so waiting on standard input cannot distort the
    // printed times.
    for (std::string line; std::getline(std::cin, line);)
        if (!line.empty() && line[0] != '#') probe.script.push_back(line);
    asio::co_spawn(probe.io, probe.Run(), [](std::exception_ptr error) {
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                std::cout << "error: " << e.what() << std::endl;
            }
        }
    });
    probe.io.run();
}
