// obs-sim: serves the obs-websocket 4.x protocol on a loopback address until interrupted.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "ObsSimServer.h"

namespace {

void Usage() {
    std::cerr
        << "usage: obs-sim [--host 127.0.0.1|::1] [--port 4444] [--fragments N] [--delay-ms N]\n"
           "               [--close-after N] [--drop-after N] [--binary-every N] [--garbage-every "
           "N]\n"
           "               [--freeze-after N] [--big-message BYTES] [--no-events] [--quiet]\n"
           "               [--protocol 4|5] [--password TEXT]\n"
           "               [--accept-first-subprotocol]\n"
           "               [--streaming] [--drop-percent N] [--reconnecting] [--audio-inputs N]\n";
}

// Exits with status 2 on an empty text, a minus value or anything left over: "12x" stops at "x"
// and is refused, while 0 passes.
long Number(std::string_view flag, const char* text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0) {
        std::cerr << "obs-sim: " << flag << " needs a number, not '" << text << "'\n";
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    obssim::SimOptions options;
    options.requestLog = &std::cout;
    // These four describe the simulated OBS and not the server, so they wait here until the server
    // and its state exist.
    bool streaming = false, reconnecting = false;
    double dropPercent = 0;
    int audioInputs = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        // Moves `i` on to the value, so the loop does not read it again as a flag. The next word
        // is taken whatever it looks like: "--host --port" makes "--port" the host.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "obs-sim: " << flag << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (flag == "--host")
            options.host = value();
        else if (flag == "--port") {
            long port = Number(flag, value());
            // Checked while still a long, since the cast to unsigned short would wrap 65536 to 0.
            if (port > 65535) {
                std::cerr << "obs-sim: the port must be from 0 to 65535\n";
                return 2;
            }
            options.port = static_cast<unsigned short>(port);
        } else if (flag == "--fragments")
            options.fragments = static_cast<int>(Number(flag, value()));
        else if (flag == "--delay-ms")
            options.delayMs = static_cast<int>(Number(flag, value()));
        else if (flag == "--close-after")
            options.closeAfter = static_cast<int>(Number(flag, value()));
        else if (flag == "--drop-after")
            options.dropAfter = static_cast<int>(Number(flag, value()));
        else if (flag == "--freeze-after")
            options.freezeAfter = static_cast<int>(Number(flag, value()));
        else if (flag == "--binary-every")
            options.binaryEvery = static_cast<int>(Number(flag, value()));
        else if (flag == "--garbage-every")
            options.garbageEvery = static_cast<int>(Number(flag, value()));
        else if (flag == "--big-message")
            options.bigMessage = static_cast<std::size_t>(Number(flag, value()));
        else if (flag == "--streaming")
            streaming = true;
        else if (flag == "--drop-percent")
            dropPercent = static_cast<double>(Number(flag, value()));
        else if (flag == "--reconnecting")
            reconnecting = true;
        else if (flag == "--audio-inputs")
            audioInputs = static_cast<int>(Number(flag, value()));
        else if (flag == "--no-events")
            options.events = false;
        else if (flag == "--accept-first-subprotocol")
            options.acceptFirstSubprotocol = true;
        else if (flag == "--protocol") {
            long protocol = Number(flag, value());
            // Tested before it is stored, so options.protocol can only be changed to 4 or 5.
            if (protocol != 4 && protocol != 5) {
                std::cerr << "obs-sim: --protocol is 4 or 5\n";
                return 2;
            }
            options.protocol = static_cast<int>(protocol);
        } else if (flag == "--password")
            options.password = value();
        else if (flag == "--quiet")
            options.requestLog = nullptr;
        else if (flag == "--help" || flag == "-h") {
            Usage();
            return 0;
        } else {
            // Nothing has been started at this point, so a wrong command line ends with status 2
            // and no socket opened.
            std::cerr << "obs-sim: unknown option " << flag << "\n";
            Usage();
            return 2;
        }
    }

    // New threads inherit the signal mask. With both signals blocked in all of them, neither ends
    // the process at once; it stays pending until sigwait below collects it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // before the server's thread starts

    // An exception from setting up or starting the server ends with status 1, apart from the 2
    // used for a bad command line.
    try {
        obssim::ObsSimServer server(options);
        server.Start();
        // The state belongs to the running server by now, so it is changed through WithState and
        // not directly. Without any of these flags it keeps its defaults.
        if (streaming || dropPercent > 0 || reconnecting || audioInputs > 0)
            server.WithState([&](obssim::ObsState& state) {
                if (streaming) {
                    // The start time is set together with the flag, so the stream counts as begun
                    // now.
                    state.streaming = true;
                    state.streamStart = obssim::Clock::now();
                }
                // The flag is in percent and the state wants a ratio: 5 becomes 0.05.
                state.dropRatio = dropPercent / 100;
                state.reconnecting = reconnecting;
                // In all, with the special sources and "Music".
                for (int n = static_cast<int>(state.AudioNames().size()) + 1; n <= audioInputs;
                     ++n) {
                    // The option is a total, so counting starts after the names already there:
                    // with three present, 5 adds "Input 4" and "Input 5", and 2 adds nothing.
                    state.audioInputs.push_back("Input " + std::to_string(n));
                    // Uses the name just appended, so each added input has a mute entry under
                    // exactly the same key.
                    state.muted[state.audioInputs.back()] = false;
                }
            });
        // Printed after Start and flushed by endl, so a process reading this through a pipe can
        // take the line as the sign that the server has started.
        std::cout << "obs-sim listening on " << server.Url() << std::endl;
        int received = 0;
        // The main thread sleeps here until SIGINT or SIGTERM; the clients are served on the
        // server's own thread.
        sigwait(&signals, &received);
        // Clients are closed before the server stops, because the sessions do their writing on the
        // server's thread.
        server.CloseAll();
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "obs-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
