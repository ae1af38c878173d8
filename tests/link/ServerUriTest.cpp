/*
 * Checks how a server address is split into host, port and target, and which addresses are refused
 * with UrlParseError. ServerUri::Parse either returns all the parts or throws, so a caller never
 * gets a half-filled result. A separate test covers turning a byte stream into text, which also
 * uses up the stream.
 */
#include <gtest/gtest.h>

#include "link/CommunicationUtils.h"
#include "link/ServerUri.h"

namespace tally {
namespace {

// An IPv6 host comes back without its brackets, and an address with no path gets the target "/".
// Ports 0 and 65535 are the two ends of the accepted range.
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

// 65536 is the first port too high. An IPv6 host without brackets is refused, since its colons
// cannot be told from the one before the port.
TEST(ServerUriTest, RefusesWhatDoesNotParse) {
    for (const char* url : {"ws://:3000", "ws://host:65536", "ws://host:-1", "ws://host:12ab",
                            "not a url", "", "http://host:80", "ws://::1:4444"}) {
        EXPECT_THROW(ServerUri::Parse(url), UrlParseError) << url;
    }
}

// The resolver reads a numeric host as inet_aton does ("127.000.000.010" is octal, 127.0.0.8;
// "127.1" is 127.0.0.1): a host that ends in a number is dotted decimal or no address at all.
TEST(ServerUriTest, ANumericHostIsFourDecimalNumbersWithoutLeadingZerosOrRefused) {
    struct Case {
        const char* host;
        bool dialled;
    } cases[] = {
        {"127.0.0.10", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"10.20.30.40", true},
        {"localhost", true},
        {"obs-pc.local", true},
        {"obs2", true},
        {"4obs.example", true},
        {"studio.1a", true},
        {"127.000.000.010", false},
        {"127.0.0.010", false},
        {"010.1.1.1", false},
        {"0127.0.0.1", false},
        {"127.00.0.1", false},
        {"127.1", false},
        {"127.0.1", false},
        {"2130706433", false},
        {"017700000001", false},
        {"0x7f.0.0.1", false},
        {"0X7F000001", false},
        {"127.0.0.0x1", false},
        {"1.2.3.4.5", false},
        {"256.1.1.1", false},
        {"127.0.0.1.", false},
        {"example.com.01", false},
        {"host.0x", false},
    };
    for (const auto& c : cases) {
        const std::string url = std::string("ws://") + c.host + ":4444";
        if (c.dialled) {
            EXPECT_EQ(ServerUri::Parse(url).host, c.host);
        } else {
            EXPECT_THROW(ServerUri::Parse(url), UrlParseError) << url;
        }
    }
}

// Reading starts at position 5, just past "skip:". An encoding other than UTF-8 gives an empty
// text, yet the stream is still emptied, so the bytes cannot be read a second time.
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
