// The set-up exchange of the OBS client (ObsProtocolClient): 4.x GetAuthRequired / Authenticate and
// 5.x Hello / Identify / Identified with the authentication, against a server the fuzzer plays.
// The inner socket is a script: it opens with the subprotocol the input picks, hands over the
// server's messages one per frame, and may end with a close code.
//
// Input: byte 0: bit 0 selects the 5.x subprotocol, bit 1 gives a password, bit 2 ends with the
// socket closed (code 4009 with bit 3, 1001 without); byte 1 is the number of frames between
// messages (0 to 3). Then NUL-separated server messages. A part starting with "#" is a 4.x reply
// to the client's last request: its JSON object gets the "message-id" the client really sent.
// Properties: the attempt ends exactly once and within the set-up time-out; the connection is ready
// at most once and only while the socket is open; nothing the session sends reaches the server
// before the connection is ready; everything the client sends is JSON, and the password never goes
// out as it is.
#include <boost/json.hpp>

#include "FuzzSupport.h"
#include "engine/Dispatcher.h"
#include "link/ObsProtocolClient.h"

using namespace tally;

namespace {

constexpr std::string_view kPassword = "pa55-word-xyz";
constexpr std::string_view kSessionRequest =
    R"({"request-type":"GetStats","message-id":"session-probe"})";

// The socket under the line client, played by the input.
class ScriptedSocket : public IWsClient {
public:
    ScriptedSocket(Dispatcher& dispatcher, std::string subprotocol)
        : dispatcher_(dispatcher), subprotocol_(std::move(subprotocol)) {}

    UiPromise<WsOutcome> Connect() override {
        connect_ = UiPromise<WsOutcome>::Make(dispatcher_);
        return *connect_;
    }
    UiPromise<WsOutcome> Disconnect() override {
        open = false;
        auto task = UiPromise<WsOutcome>::Make(dispatcher_);
        task.Complete({});
        return task;
    }
    bool IsConnecting() const override { return !opened_ && connect_.has_value(); }
    bool IsConnectionOpen() const override { return open; }
    void Send(std::string message) override { sent.push_back(std::move(message)); }
    ReceiveQueue& receiveQueue() override { return queue_; }
    std::string SelectedSubprotocol() const override { return opened_ ? subprotocol_ : ""; }
    std::optional<int> ServerCloseCode() const override { return closeCode; }
    void Detach() override {
        ConnectionOpened.Clear();
        ConnectionFailed.Clear();
    }

    void Open() {
        opened_ = open = true;
        connect_->Complete({});
        ConnectionOpened.Raise();
    }
    void Receive(std::string text) { queue_.enqueue(std::move(text)); }

    bool open = false;
    std::optional<int> closeCode;
    std::vector<std::string> sent;

private:
    Dispatcher& dispatcher_;
    std::string subprotocol_;
    std::optional<UiPromise<WsOutcome>> connect_;
    bool opened_ = false;
    ReceiveQueue queue_;
};

std::string LastMessageId(const std::vector<std::string>& sent) {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
        boost::json::error_code ec;
        auto value = boost::json::parse(*it, ec);
        if (ec || !value.is_object()) continue;
        if (const auto* id = value.get_object().if_contains("message-id"); id && id->is_string())
            return std::string(id->get_string());
    }
    return "none";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::string_view input = fuzz::AsText(data, size);
    const auto flags = static_cast<unsigned char>(input[0]);
    const int pause = static_cast<unsigned char>(input[1]) % 4;
    input.remove_prefix(2);
    const bool v5 = flags & 1;
    const bool withPassword = flags & 2;
    const bool closeAtEnd = flags & 4;

    MemoryLogSink sink{false};
    Log log{sink};
    Dispatcher dispatcher;
    FakeClock clock;
    auto owned = std::make_unique<ScriptedSocket>(
        dispatcher, v5 ? std::string(Obs5Translator::kSubprotocol) : std::string());
    ScriptedSocket& socket = *owned;
    int opened = 0, outcomes = 0;
    ObsProtocolClient client(std::move(owned),
                             withPassword ? std::optional<std::string>(kPassword) : std::nullopt,
                             log, dispatcher, clock);
    client.ConnectionOpened.Add([&] {
        ++opened;
        if (!socket.open) fuzz::Fail("the line became ready on a closed socket");
    });
    client.Connect().Then([&](const WsOutcome&) { ++outcomes; });
    client.Send(std::string(kSessionRequest));
    socket.Open();

    auto frame = [&] {
        dispatcher.Drain();
        clock.Advance(0.05);
        if (opened == 0 && !socket.sent.empty() &&
            socket.sent.back().find("session-probe") != std::string::npos)
            fuzz::Fail(
                "a request of the session reached the server before the connection was ready");
    };
    frame();
    for (auto part : fuzz::SplitAtNul(input)) {
        std::string message(part);
        if (!message.empty() && message[0] == '#') {
            boost::json::error_code ec;
            auto body = boost::json::parse(message.substr(1), ec);
            boost::json::object reply =
                !ec && body.is_object() ? body.as_object() : boost::json::object{};
            reply["message-id"] = LastMessageId(socket.sent);
            message = boost::json::serialize(reply);
        }
        socket.Receive(std::move(message));
        for (int i = 0; i <= pause; ++i) frame();
    }
    if (closeAtEnd) {
        socket.closeCode = flags & 8 ? 4009 : 1001;
        socket.open = false;
    }
    // Past the set-up time-out every attempt has ended.
    for (int i = 0; i < 10 && outcomes == 0; ++i) {
        clock.Advance(ObsProtocolClient::kSetupTimeoutSeconds / 4);
        frame();
    }
    if (outcomes != 1) fuzz::Fail("the attempt did not end within the set-up time-out");
    if (opened > 1) fuzz::Fail("the line became ready more than once");

    for (const auto& sent : socket.sent) {
        boost::json::error_code ec;
        boost::json::parse(sent, ec);
        if (ec) fuzz::Fail("the client sent a message that is not JSON");
        if (sent.find(kPassword) != std::string::npos) fuzz::Fail("the password went out as it is");
    }
    client.Detach();
    return 0;
}
