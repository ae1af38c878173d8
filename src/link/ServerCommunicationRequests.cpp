// The requests of ServerCommunication: what the app sends to OBS, in obs-websocket's 4.x form.
#include <algorithm>

#include "link/JsonWriter.h"
#include "link/ServerCommunication.h"
#include "platform/Platform.h"

namespace tally {

namespace {

// These names only go into the log line for a mute that was not sent; the request itself is
// written as SetMute.
std::string_view NameOf(OBSServerCommands command) {
    switch (command) {
        case OBSServerCommands::DesktopAudioMute:
            return "DesktopAudioMute";
        case OBSServerCommands::DesktopAudioUnmute:
            return "DesktopAudioUnmute";
        case OBSServerCommands::MicMute:
            return "MicMute";
        case OBSServerCommands::MicUnmute:
            return "MicUnmute";
        case OBSServerCommands::SetCurrentScene:
            return "SetCurrentScene";
        default:
            return "command";
    }
}

}  // namespace

// The alphabet has 62 characters, at indexes 0 to 61, so the bound of 62 passed to Range() must
// change together with kIdAlphabet.
std::string ServerCommunication::NewMessageID(int length) {
    std::string id;
    // A negative length cast to size_t would ask for an enormous reservation; clamped to 0 it
    // gives an empty id, as the loop does not run either.
    id.reserve(static_cast<std::size_t>(std::max(length, 0)));
    auto& random = GetPlatform().random;
    // Range() draws through uniform_int_distribution, which rejects rather than takes a modulo.
    for (int i = 0; i < length; ++i)
        id.push_back(kIdAlphabet[static_cast<std::size_t>(random.Range(0, 62))]);
    return id;
}

void ServerCommunication::SendText(std::string text) {
    if (!client_) {
        GetLog().Info("Not connected to OBS, request not sent: " + text);
        return;
    }
    // A request for a connection dialled while the batch was under way goes out on its own.
    if (batch_ && client_.get() == batchClient_) return batch_->push_back(std::move(text));
    client_->Send(std::move(text));
}

ServerCommunication::RequestBatch::RequestBatch(ServerCommunication& session)
    : session_(session), outermost_(!session.batch_) {
    if (!outermost_) return;
    session_.batch_.emplace();
    session_.batchClient_ = session_.client_.get();
}

ServerCommunication::RequestBatch::~RequestBatch() {
    if (!outermost_) return;
    std::vector<std::string> texts = std::move(*session_.batch_);
    session_.batch_.reset();
    // Meant for the connection the batch began on; a handler may have let go of it meanwhile,
    // and then they go with it, as they would have in its closing.
    if (texts.empty() || !session_.client_ || session_.client_.get() != session_.batchClient_)
        return;
    session_.client_->SendBatch(std::move(texts));
}

void ServerCommunication::SendRequest(const std::string& message) {
    SendText(message);
}

void ServerCommunication::EchoSimpleMessage(const std::string& message,
                                            const std::optional<std::string>& messageId) {
    JsonWriter writer;
    writer.Text("request-type", message);
    writer.Text("message-id", messageId && !messageId->empty() ? *messageId : NewMessageID(16));
    SendText(writer.Finish());
}

void ServerCommunication::EchoComplexMessage(
    const std::string& message,
    const std::vector<std::pair<std::string, boost::json::value>>& values,
    const std::optional<std::string>& messageId) {
    JsonWriter writer;
    // The caller's values are written ahead of the two fixed members, so they should not
    // themselves contain "request-type" or "message-id".
    for (const auto& [name, value] : values) writer.Value(name, value);
    writer.Text("request-type", message);
    writer.Text("message-id", messageId && !messageId->empty() ? *messageId : NewMessageID(16));
    SendText(writer.Finish());
}

void ServerCommunication::SendRecord(std::string text) {
    // Turns the field name request_type into the 4.x member name request-type. Values go through
    // the same replacement: a source "Mic_1" is sent as "Mic-1".
    std::replace(text.begin(), text.end(), '_', '-');
    // Logged before sending, because the next line moves the text away.
    GetLog().Info(text);
    SendText(std::move(text));
}

void ServerCommunication::EchoMessage(const OBSRequest& request) {
    JsonWriter writer;
    writer.Text("request_type", request.request_type);
    writer.Text("message_id", request.message_id);
    writer.Text("request_parameters", request.request_parameters);
    SendRecord(writer.Finish());
}

void ServerCommunication::EchoMessage(const OBSRequestMute& request) {
    JsonWriter writer;
    writer.Text("request_type", request.request_type);
    writer.Text("message_id", request.message_id);
    writer.Text("source", request.source);
    writer.Bool("mute", request.mute);
    SendRecord(writer.Finish());
}

void ServerCommunication::EchoMessage(const std::string&) {
    SendRecord("{}");
}

void ServerCommunication::RequestAudioMute(const std::optional<std::string>& sourceName) {
    // HandleMessage passes this method to the response handler as a callback, and the name may be
    // absent; then there is nothing to ask about and nothing is logged.
    if (!sourceName || sourceName->empty()) return;
    JsonWriter writer;
    writer.Text("source", *sourceName);
    writer.Text("request-type", "GetMute");
    writer.Text("message-id", "getmute");
    SendText(writer.Finish());
}

void ServerCommunication::SendMute(const std::optional<std::string>& source, bool mute,
                                   std::string_view command) {
    // Only an absent name stops the request; an empty one is still sent. For desktop audio the
    // name comes from stats_, so it is absent until stats_ holds one.
    if (!source) {
        GetLog().Info(std::string(command) + " not sent: OBS has not reported that source");
        return;
    }
    JsonWriter writer;
    writer.Text("source", *source);
    writer.Bool("mute", mute);
    writer.Text("request-type", "SetMute");
    writer.Text("message-id", NewMessageID(16));
    SendText(writer.Finish());
}

void ServerCommunication::SendCommand(int32_t command, const std::optional<std::string>& payload) {
    // The number is not checked here. One that matches no command reaches the default branch below
    // and ends up in the log.
    SendCommand(static_cast<OBSServerCommands>(command), payload);
}

void ServerCommunication::SendCommand(OBSServerCommands command,
                                      const std::optional<std::string>& payload) {
    using C = OBSServerCommands;
    // Used by the desktop audio cases only: payload "1" picks desktopAudio2, while any other
    // payload, or none, picks desktopAudio1.
    const bool second = payload && *payload == "1";
    switch (command) {
        // The four polls carry fixed ids. obs-websocket 4.x repeats the message-id in its reply,
        // so the id tells which kind of poll was answered, though not which single request.
        // Commands without a fixed id draw a random one.
        case C::Status:
            return EchoSimpleMessage("GetStats", "stats");
        case C::StreamingStatus:
            return EchoSimpleMessage("GetStreamingStatus", "sstats");
        case C::GetSpecialSources:
            return EchoSimpleMessage("GetSpecialSources", "ssources");
        case C::GetSceneList:
            return EchoSimpleMessage("GetSceneList", "slist");
        case C::StartStreaming:
            return EchoSimpleMessage("StartStreaming");
        case C::StopStreaming:
            return EchoSimpleMessage("StopStreaming");
        case C::StartRecording:
            return EchoSimpleMessage("StartRecording");
        case C::StopRecording:
            return EchoSimpleMessage("StopRecording");
        case C::DesktopAudioMute:
            return SendMute(second ? stats_.desktopAudio2 : stats_.desktopAudio1, true,
                            NameOf(command));
        case C::DesktopAudioUnmute:
            return SendMute(second ? stats_.desktopAudio2 : stats_.desktopAudio1, false,
                            NameOf(command));
        case C::MicMute:
            // Unlike the desktop cases, the payload here is the source name itself, so "1" would
            // address a source called "1".
            return SendMute(payload, true, NameOf(command));
        case C::MicUnmute:
            return SendMute(payload, false, NameOf(command));
        case C::SetCurrentScene: {
            // Only a missing payload is refused; an empty scene name is still sent.
            if (!payload) {
                GetLog().Info("SetCurrentScene not sent: the scene has no name");
                return;
            }
            JsonWriter writer;
            writer.Text("scene-name", *payload);
            writer.Text("request-type", "SetCurrentScene");
            writer.Text("message-id", NewMessageID(16));
            return SendText(writer.Finish());
        }
        default:
            // True means the command was one of the studio controls and is dealt with; false falls
            // through to the log line, which gives the command's number.
            if (SendStudioCommand(command, payload)) return;
            break;
    }
    GetLog().Info("Unknown command requested: " + std::to_string(static_cast<int32_t>(command)));
}

}  // namespace tally
