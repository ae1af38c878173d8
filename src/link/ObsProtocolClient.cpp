#include "link/ObsProtocolClient.h"

#include <boost/json/parse.hpp>

#include "link/JsonRead.h"
#include "link/JsonWriter.h"
#include "link/ObsAuthentication.h"
#include "link/WsClient.h"

namespace tally {

namespace {
constexpr std::string_view kAuthRequiredId = "tally-auth-required";
constexpr std::string_view kAuthenticateId = "tally-authenticate";
constexpr int kCloseAuthenticationFailed = 4009;
constexpr std::string_view kNotAuthenticated = "Not Authenticated";

const char* const kWrongPassword = "Authentication failed: OBS did not accept the password.";
const char* const kNoPassword =
    "Authentication failed: OBS asks for a password and none was given.";
}  // namespace

std::unique_ptr<IWsClient> MakeObsClient(const std::string& url,
                                         std::optional<std::string> password, Log& log,
                                         Dispatcher& dispatcher, const IClock& clock) {
    auto inner = std::make_unique<WsClient>(url, log, dispatcher);
    inner->receiveQueue().SetWaker(dispatcher.Waker());  // a message wakes the frame loop
    // The offer has to be in place before Connect, because OnInnerOpened recognises 5.x by the
    // subprotocol selected in the handshake.
    inner->OfferSubprotocol(std::string(Obs5Translator::kSubprotocol));
    return std::make_unique<ObsProtocolClient>(std::move(inner), std::move(password), log,
                                               dispatcher, clock);
}

ObsProtocolClient::ObsProtocolClient(std::unique_ptr<IWsClient> inner,
                                     std::optional<std::string> password, Log& log,
                                     Dispatcher& dispatcher, const IClock& clock)
    : inner_(std::move(inner)),
      password_(std::move(password)),
      log_(log),
      dispatcher_(dispatcher),
      clock_(clock) {}

ObsProtocolClient::~ObsProtocolClient() {
    life_.End();
}

UiPromise<WsOutcome> ObsProtocolClient::Connect() {
    // The task and the step come first, since the handlers added below dereference task_ and move
    // step_ on.
    task_ = UiPromise<WsOutcome>::Make(dispatcher_);
    step_ = Step::Handshake;
    inner_->ConnectionOpened.Add([this] { OnInnerOpened(); });
    inner_->ConnectionFailed.Add([this] { OnInnerFailed(); });
    inner_->Connect().Then([this, alive = life_.Watch()](const WsOutcome& outcome) {
        if (!alive || !outcome.Failed()) return;
        step_ = Step::Failed;
        task_->Complete(outcome);
    });
    return *task_;
}

// An open socket still counts as connecting while setup runs: the inner client has finished by
// then, but ready_ is false. Failed and Idle are excluded, so a failed attempt does not look as if
// it were still under way.
bool ObsProtocolClient::IsConnecting() const {
    if (inner_->IsConnecting()) return true;
    return !ready_ && step_ != Step::Failed && step_ != Step::Idle && inner_->IsConnectionOpen();
}

void ObsProtocolClient::Detach() {
    life_.End();
    inner_->Detach();
    ConnectionOpened.Clear();
    ConnectionFailed.Clear();
}

void ObsProtocolClient::OnInnerFailed() {
    step_ = Step::Failed;
    ConnectionFailed.Raise();
    task_->Complete(WsOutcome{});
}

void ObsProtocolClient::OnInnerOpened() {
    // Both the wait for Hello and the overall timeout are measured from this moment, not from the
    // call to Connect.
    setupStarted_ = clock_.RealtimeSinceStartup();
    if (inner_->SelectedSubprotocol() == Obs5Translator::kSubprotocol) {
        protocol_ = ObsProtocol::V5;
        step_ = Step::AwaitHello;
        return RunStep();
    }
    StartV4();
}

void ObsProtocolClient::StartV4() {
    protocol_ = ObsProtocol::V4;
    // Without a password nothing is asked, so the connection is ready at once; every later 4.x
    // authentication step can therefore rely on password_ being set.
    if (!password_) return BecomeReady();
    JsonWriter writer;
    writer.Text("request-type", "GetAuthRequired");
    writer.Text("message-id", kAuthRequiredId);
    inner_->Send(writer.Finish());
    step_ = Step::AwaitAuthRequired;
    ScheduleStep();
}

void ObsProtocolClient::ScheduleStep() {
    // The lifetime is checked before anything of this object is touched, because the posted step
    // may run after Detach or destruction.
    dispatcher_.Post([this, alive = life_.Watch()] {
        if (alive) RunStep();
    });
}

void ObsProtocolClient::RunStep() {
    auto settingUp = [this] {
        return step_ != Step::Ready && step_ != Step::Failed && step_ != Step::Idle;
    };
    // The queue is drained before the connection is checked, so an answer that arrived just before
    // a close still counts. step_ is looked at again before each message: once one makes the
    // client ready, the rest stay queued for receiveQueue to hand to the session.
    std::string text;
    while (settingUp() && inner_->receiveQueue().try_dequeue(text)) HandleSetupMessage(text);
    if (!settingUp()) return;
    if (!inner_->IsConnectionOpen()) {
        auto code = inner_->ServerCloseCode();
        if (code && *code == kCloseAuthenticationFailed)
            return password_ ? Fail(kWrongPassword, ConnectionFailure::PasswordRefused)
                             : Fail(kNoPassword, ConnectionFailure::PasswordNeeded);
        if (code)
            return Fail("OBS closed the connection while it was being set up (code " +
                        std::to_string(*code) + ").");
        return Fail("The connection to OBS was lost while it was being set up.");
    }
    // The clock is not restarted when a missing Hello leads to 4.x. If that happens after 1.1
    // seconds, about 8.9 of the 10 seconds remain for the 4.x authentication.
    const double waited = clock_.RealtimeSinceStartup() - setupStarted_;
    // A 5.x server sends Hello at once. Some WebSocket libraries select the first subprotocol
    // a client offers, so a 4.x server can look like 5.x in its handshake answer: without a
    // Hello it is one, and the same connection goes on in 4.x.
    if (step_ == Step::AwaitHello && waited > kHelloWaitSeconds) {
        log_.Info("No Hello from OBS although it selected " +
                  std::string(Obs5Translator::kSubprotocol) + ": speaking obs-websocket 4.x");
        return StartV4();  // ready, or the 4.x authentication under way with its own step
    }
    if (waited > kSetupTimeoutSeconds)
        return Fail("OBS did not answer while the connection was being set up.");
    ScheduleStep();
}

// Advances setup by at most one step. A message that does not parse, or is not the one the current
// step waits for, is dropped and step_ stays as it is.
void ObsProtocolClient::HandleSetupMessage(const std::string& text) {
    if (protocol_ == ObsProtocol::V5) {
        auto envelope = Obs5Translator::ParseEnvelope(text);
        if (!envelope) return;
        if (step_ == Step::AwaitHello && envelope->op == 0) {
            if (Obs5Translator::AsksForPassword(envelope->d) && !password_)
                return Fail(kNoPassword, ConnectionFailure::PasswordNeeded);
            std::string identify = Obs5Translator::Identify(envelope->d, password_);
            // The mask is read back from the Identify message just built, so
            // SetExtraEventSubscriptions can later add to exactly what was asked for.
            if (auto sent = Obs5Translator::ParseEnvelope(identify))
                identifySubscriptions_ =
                    static_cast<std::int64_t>(json_read::Number(sent->d, "eventSubscriptions"));
            inner_->Send(std::move(identify));
            step_ = Step::AwaitIdentified;
        } else if (step_ == Step::AwaitIdentified && envelope->op == 2) {
            BecomeReady();
        }
        return;
    }
    boost::json::error_code ec;
    boost::json::value value = boost::json::parse(text, ec);
    if (ec || !value.is_object()) return;
    const auto& reply = value.get_object();
    const auto id = json_read::Text(reply, "message-id");
    const bool ok = json_read::Text(reply, "status") == "ok";
    if (step_ == Step::AwaitAuthRequired && id == kAuthRequiredId) {
        // Only an ok reply that asks for authentication leads on to Authenticate; otherwise setup
        // ends here as ready.
        if (!ok || !json_read::Bool(reply, "authRequired")) return BecomeReady();
        JsonWriter writer;
        writer.Text("auth",
                    ObsAuthentication(*password_, json_read::Text(reply, "salt").value_or(""),
                                      json_read::Text(reply, "challenge").value_or("")));
        writer.Text("request-type", "Authenticate");
        writer.Text("message-id", kAuthenticateId);
        inner_->Send(writer.Finish());
        step_ = Step::AwaitAuthenticated;
    } else if (step_ == Step::AwaitAuthenticated && id == kAuthenticateId) {
        if (ok) return BecomeReady();
        Fail(kWrongPassword, ConnectionFailure::PasswordRefused);
    }
}

void ObsProtocolClient::BecomeReady() {
    step_ = Step::Ready;
    ready_ = true;
    if (protocol_ == ObsProtocol::V5) log_.Info("OBS speaks obs-websocket 5.x");
    // Held messages go out before ConnectionOpened is raised, so they reach the server ahead of
    // anything its handlers send. step_ is already Ready, so those handlers' messages are sent
    // directly instead of being held.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& message : waiting) SendNow(std::move(message));
    ConnectionOpened.Raise();
    task_->Complete(WsOutcome{});
}

// Ends setup after the socket had opened. The cause travels through Connect's task alone;
// ConnectionFailed is not raised. Messages still held are discarded, and Send drops later ones.
void ObsProtocolClient::Fail(std::string error, ConnectionFailure failure) {
    step_ = Step::Failed;
    waiting_.clear();
    if (inner_->IsConnectionOpen()) inner_->Disconnect();
    task_->Complete(WsOutcome{std::move(error), failure});
}

// 4.x without a password: a server that wants one answers every request but GetAuthRequired
// and Authenticate "Not Authenticated" (also one that turned its password on later). The
// connection is then of no use: it is closed, and the session reports the failure
// (FailureAfterOpen) when it notices the close. Only texts that hold the words are parsed.
void ObsProtocolClient::ScreenForNotAuthenticated() {
    std::string text;
    while (inner_->receiveQueue().try_dequeue(text)) {
        if (text.find(kNotAuthenticated) != std::string::npos) {
            boost::json::error_code ec;
            boost::json::value value = boost::json::parse(text, ec);
            if (!ec && value.is_object() &&
                json_read::Text(value.get_object(), "status") == "error" &&
                json_read::Text(value.get_object(), "error") == kNotAuthenticated) {
                log_.Warning("OBS answered \"Not Authenticated\": it asks for a password");
                // Clearing ready_ makes IsConnectionOpen false at once, without waiting for the
                // socket to close. The refusal itself is not passed on, while messages moved to
                // translated_ before it can still be read.
                step_ = Step::Failed;
                ready_ = false;
                failureAfterOpen_ = WsOutcome{kNoPassword, ConnectionFailure::PasswordNeeded};
                if (inner_->IsConnectionOpen()) inner_->Disconnect();
                return;
            }
        }
        translated_.enqueue(std::move(text));
    }
}

void ObsProtocolClient::Send(std::string message) {
    if (step_ == Step::Ready) return SendNow(std::move(message));
    if (step_ == Step::Failed) return;
    waiting_.push_back(std::move(message));
}

void ObsProtocolClient::SendBatch(std::vector<std::string> messages) {
    if (step_ != Step::Ready) {
        for (auto& message : messages) Send(std::move(message));
        return;
    }
    if (protocol_ != ObsProtocol::V5) return inner_->SendBatch(std::move(messages));
    std::vector<std::string> toServer;
    toServer.reserve(messages.size());
    for (const auto& message : messages)
        if (auto text = ToServer(message)) toServer.push_back(std::move(*text));
    if (!toServer.empty()) inner_->SendBatch(std::move(toServer));
}

void ObsProtocolClient::SetExtraEventSubscriptions(std::int64_t extra) {
    if (protocol_ != ObsProtocol::V5 || extra == extraSubscriptions_) return;
    extraSubscriptions_ = extra;
    if (!ready_) return;
    JsonWriter d;
    // The extra bits are joined to Identify's mask, not to the last one sent, so a new value
    // replaces the former extra. With 5 from Identify and an extra of 65536 the server gets 65541;
    // an extra of 0 sends 5 again.
    d.Value("eventSubscriptions", identifySubscriptions_ | extra);
    JsonWriter envelope;
    envelope.Value("op", 3);
    envelope.Value("d", boost::json::parse(d.Finish()));
    inner_->Send(envelope.Finish());
}

void ObsProtocolClient::SendNow(std::string message) {
    if (protocol_ != ObsProtocol::V5) return inner_->Send(std::move(message));
    if (auto text = ToServer(message)) inner_->Send(std::move(*text));
}

std::optional<std::string> ObsProtocolClient::ToServer(const std::string& message) {
    auto outgoing = translator_.Request(message);
    if (outgoing.reply) {
        translated_.enqueue(std::move(*outgoing.reply));
        dispatcher_.RequestFrame();  // answered here: the session takes it in the next frame
    }
    return std::move(outgoing.toServer);
}

void ObsProtocolClient::Translate() {
    std::string text;
    while (inner_->receiveQueue().try_dequeue(text))
        if (auto reply = translator_.Response(text)) translated_.enqueue(std::move(*reply));
}

// Screening and translation happen inside this call, so the queue has to be fetched again for each
// read to see new messages. Before the connection is ready the inner queue is left alone, or the
// session would take the replies RunStep waits for.
ReceiveQueue& ObsProtocolClient::receiveQueue() {
    if (ready_ && protocol_ == ObsProtocol::V4) {
        if (password_) return inner_->receiveQueue();
        ScreenForNotAuthenticated();
        return translated_;
    }
    if (ready_) Translate();
    return translated_;
}

}  // namespace tally
