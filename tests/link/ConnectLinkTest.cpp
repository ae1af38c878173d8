// obsws:// links as OBS's "Show Connect Info" gives them, and the ones refused as a whole.
#include <gtest/gtest.h>

#include "link/ConnectLink.h"

namespace tally {
namespace {

// Parse gives either a ConnectLink or a text with the reason for refusing. A single bad part
// refuses the link as a whole, so there is no partly filled result to handle.
TEST(ConnectLinkTest, TakesHostPortAndPasswordOrRefusesTheWholeLink) {
    // Some rows differ in one detail. "%2F" in a password becomes "/", yet a plain second "/"
    // refuses the link. Port "04455" comes out as "4455", while 0 and 65536 lie outside the
    // accepted range. A line break is refused both raw and written as "%0A".
    struct Case {
        const char* text;
        const char* host;  // null: refused
        const char* port;
        std::optional<std::string> password;
    } cases[] = {
        {"obsws://192.168.1.20:4455/s3cr3tPass", "192.168.1.20", "4455", "s3cr3tPass"},
        {"obsws://127.0.0.1:4455", "127.0.0.1", "4455", std::nullopt},
        {"obsws://127.0.0.1:4455/", "127.0.0.1", "4455", std::nullopt},
        {"  OBSWS://studio-pc.local:4444/pa%2Fss%20word  ", "studio-pc.local", "4444",
         "pa/ss word"},
        {"obsws://[::1]:4455/x", "::1", "4455", "x"},
        {"obsws://localhost:04455/x", "localhost", "4455", "x"},
        {"ws://127.0.0.1:4455/x", nullptr, nullptr, {}},
        {"obsws://127.0.0.1/x", nullptr, nullptr, {}},
        {"obsws://127.0.0.1:/x", nullptr, nullptr, {}},
        {"obsws://127.0.0.1:0/x", nullptr, nullptr, {}},
        {"obsws://127.0.0.1:65536/x", nullptr, nullptr, {}},
        {"obsws://:4455/x", nullptr, nullptr, {}},
        {"obsws://user@127.0.0.1:4455/x", nullptr, nullptr, {}},
        {"obsws://127.0.0.1:4455/a/b", nullptr, nullptr, {}},
        {"obsws://127.0.0.1:4455/x?y=1", nullptr, nullptr, {}},
        {"obsws://127.0.0.1:4455/x#frag", nullptr, nullptr, {}},
        {"obsws://127.0.0.1:4455/x\ny", nullptr, nullptr, {}},
        {"obsws://127.0.0.1:4455/%0Ax", nullptr, nullptr, {}},
        {"obsws://", nullptr, nullptr, {}},
    };
    for (const Case& c : cases) {
        auto result = ConnectLink::Parse(c.text);
        if (!c.host) {
            ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.text;
            EXPECT_FALSE(std::get<std::string>(result).empty()) << c.text;
            continue;
        }
        // The reason is fetched only when the assertion fails, which is when the result holds a
        // string; otherwise std::get would throw.
        ASSERT_TRUE(std::holds_alternative<ConnectLink>(result))
            << c.text << ": " << std::get<std::string>(result);
        const ConnectLink& link = std::get<ConnectLink>(result);
        EXPECT_EQ(link.host, c.host) << c.text;
        EXPECT_EQ(link.port, c.port) << c.text;
        // The password is compared as an optional, so a link ending in "/" must give no password
        // rather than an empty one.
        EXPECT_EQ(link.password, c.password) << c.text;
    }
    // This looks at the scheme, ignoring case and leading spaces, and does not promise that Parse
    // accepts the text: this link has no port.
    EXPECT_TRUE(ConnectLink::LooksLikeLink(" obsWS://x"));
    EXPECT_FALSE(ConnectLink::LooksLikeLink("192.168.0.1"));
}

}  // namespace
}  // namespace tally
