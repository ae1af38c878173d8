#pragma once
// What an obs-sim server listens on and which faults it plays, for tests and demos.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

namespace obssim {

struct SimOptions {
    std::string host = "127.0.0.1";  // loopback only
    unsigned short port = 4444;      // 0: an ephemeral port (see ObsSimServer::Port)
    int fragments = 1;               // split each reply into this many frames
    int delayMs = 0;                 // wait this long before each reply
    int closeAfter = 0;              // after this many requests, answer and send a close frame
    int dropAfter = 0;               // after this many requests, drop TCP without a close frame
    int binaryEvery = 0;             // every Nth reply is preceded by a binary frame
    int garbageEvery = 0;            // every Nth reply is preceded by a text that is not JSON
    std::size_t bigMessage = 0;      // after the first reply, send one text of this many bytes
    bool events = true;              // push event messages as OBS does
    bool meters = true;              // 5.x InputVolumeMeters every 50 ms, to those subscribed
    int protocol = 4;                // 4: obs-websocket 4.x; 5: 5.x (Hello, Identify, op codes)
    std::optional<std::string> password;  // ask clients for this password (either line)
    std::ostream* requestLog = nullptr;   // one line per request received
    // 4.x: select the first subprotocol a client offers, as servers on Node's ws do by default
    // (a 4.x server that then looks like 5.x in its handshake answer).
    bool acceptFirstSubprotocol = false;
    // After this many requests, answer, then read and write nothing more (pings go unanswered)
    // while TCP stays open, as an OBS stopped with kill -STOP.
    int freezeAfter = 0;
};

}  // namespace obssim
