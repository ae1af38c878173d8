#pragma once
// SimProtocol: the protocol one obs-sim client speaks, over the shared 4.x ObsState.
// - 4.x without a password: every text goes to ObsState as it is.
// - 4.x with a password: "GetAuthRequired" reports a challenge and salt, "Authenticate" checks
//   the answer ("Authentication Failed." when wrong); any other request before that gets
//   "Not Authenticated".
// - 5.x (obs-websocket 5.x, as OBS Studio 28 and later): Hello at once (with a challenge and salt
//   when a password is set), Identify (close 4009 "Authentication failed." when the answer is
//   wrong or missing), then requests (op 6) and batches (op 8), answered with request statuses
//   (100, 204, 300, 500, 501, 600). Close codes before Identify: 4010 for a 4.x request, 4007 for
//   another message, 4002 for text that is not JSON. Events are sent only for the categories
//   the client subscribed to. Scenes are listed bottom-up, as the real server does.
// Server thread only.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ObsState.h"

namespace obssim {

class SimProtocol {
public:
    static constexpr std::string_view kSubprotocol = "obswebsocket.json";

    struct Close {
        std::uint16_t code;
        std::string reason;
    };
    struct Step {
        std::vector<std::string> replies;      // to this client, in order
        std::vector<std::string> events;       // 4.x events for every client (see Event)
        std::vector<std::string> eventsAfter;  // the same, sent after the replies
        std::optional<Close> close;            // after the replies
    };

    SimProtocol(int protocol, std::optional<std::string> password, std::uint32_t seed);

    // What the server sends as soon as the client is connected (5.x: Hello).
    std::vector<std::string> Greeting();
    Step Receive(std::string_view text, ObsState& state, Clock::time_point now);
    // A 4.x event pushed by the state, as this client should get it (or nothing).
    std::optional<std::string> Event(const std::string& event4) const;

    bool IsV5() const { return protocol_ == 5; }

    // base64(sha256(text)), the building block of both protocols' authentication.
    static std::string Base64Sha256(std::string_view text);

private:
    Step Receive4(std::string_view text, ObsState& state, Clock::time_point now);
    Step Receive5(std::string_view text, ObsState& state, Clock::time_point now);
    bool CheckAuth(std::string_view answer) const;
    std::string RandomBase64();

    int protocol_;
    std::optional<std::string> password_;
    std::mt19937 random_;
    std::string salt_;
    std::string challenge_;
    bool authenticated_ = false;  // 4.x with a password
    bool identified_ = false;     // 5.x
    std::int64_t subscriptions_ = 0;
};

}  // namespace obssim
