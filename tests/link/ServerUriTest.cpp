#include <gtest/gtest.h>

#include "link/CommunicationUtils.h"
#include "link/ServerUri.h"

namespace tally {
namespace {

TEST(ServerUriTest, TakesApartWsAddresses) {
    struct Case {
        const char* url;
        const char* host;
        int port;
    } cases[] = {{"ws://127.0.0.1:4444", "127.0.0.1", 4444},
                 {"ws://localhost:3000", "localhost", 3000},
                 {"ws://[::1]:4455", "::1", 4455},
                 {"ws://192.168.0.1:0", "192.168.0.1", 0},
                 {"ws://obs.local:65535", "obs.local", 65535}};
    for (const auto& c : cases) {
        ServerUri uri = ServerUri::Parse(c.url);
        EXPECT_EQ(uri.host, c.host) << c.url;
        EXPECT_EQ(uri.port, c.port) << c.url;
        EXPECT_EQ(uri.target, "/") << c.url;
    }
}

TEST(ServerUriTest, RefusesWhatDoesNotParse) {
    for (const char* url : {"ws://:3000", "ws://host:65536", "ws://host:-1", "ws://host:12ab",
                            "not a url", "", "http://host:80", "ws://::1:4444"}) {
        EXPECT_THROW(ServerUri::Parse(url), UrlParseError) << url;
    }
}

TEST(CommunicationUtilsTest, DecodesUtf8FromThePositionAndNothingElse) {
    ByteStream stream{"skip:Grüße", 5};
    EXPECT_EQ(CommunicationUtils::StreamToString(stream, TextEncoding::UTF8), "Grüße");
    EXPECT_TRUE(stream.bytes.empty());
    ByteStream other{"text", 0};
    EXPECT_EQ(CommunicationUtils::StreamToString(other, TextEncoding::Latin1), "");
    EXPECT_TRUE(other.bytes.empty());
}

}  // namespace
}  // namespace tally
