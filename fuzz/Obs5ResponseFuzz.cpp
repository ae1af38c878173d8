// The 5.x bridge's receive side: the session's 4.x requests go out through the translator, and
// every NUL-separated part of the input is a message a 5.x server sent back (responses, batch
// responses, events, or anything else). Events pass through to ObsEvents; each 4.x reply the
// translator makes must be JSON that the response handler reads without crashing; the translator
// never keeps more requests waiting than were sent.
#include <boost/json.hpp>

#include "FuzzSupport.h"
#include "link/OBSResponseHandler.h"
#include "link/Obs5Translator.h"
#include "link/ObsEvents.h"

using namespace tally;

namespace {

// The requests the app writes in one poll, a mute query and the commands.
const char* kRequests[] = {
    R"({"request-type":"GetStats","message-id":"stats"})",
    R"({"request-type":"GetStreamingStatus","message-id":"sstats"})",
    R"({"request-type":"GetSpecialSources","message-id":"ssources"})",
    R"({"request-type":"GetSceneList","message-id":"slist"})",
    R"({"source":"Mic/Aux","request-type":"GetMute","message-id":"getmute"})",
    R"({"source":"Desktop Audio","mute":true,"request-type":"SetMute","message-id":"abcdefgh12345678"})",
    R"({"scene-name":"Scene 2","request-type":"SetCurrentScene","message-id":"bcdefgh123456789"})",
    R"({"request-type":"StartStreaming","message-id":"cdefgh1234567890"})",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Obs5Translator translator;
    std::vector<std::string> ids;
    for (const char* request : kRequests) {
        auto out = translator.Request(request);
        if (!out.toServer && !out.reply) fuzz::Fail("a request gave neither a message nor a reply");
        if (out.toServer) {
            auto sent = boost::json::parse(*out.toServer);
            const auto* d = sent.as_object().if_contains("d");
            if (d && d->is_object())
                if (const auto* id = d->as_object().if_contains("requestId"); id && id->is_string())
                    ids.emplace_back(id->as_string());
        }
    }
    const std::size_t waiting = translator.PendingCount();

    OBSStats stats;
    for (auto part : fuzz::SplitAtNul(fuzz::AsText(data, size))) {
        // Parts that start with '#' are responses to one of our requests: the fuzzer's text is
        // put under a request id the translator really issued, so the answers reach the
        // translation code instead of being ignored as unknown.
        std::string message(part);
        if (!message.empty() && message[0] == '#' && !ids.empty()) {
            const std::string& id =
                ids[static_cast<unsigned char>(message.size() > 1 ? message[1] : 0) % ids.size()];
            boost::json::error_code ec;
            boost::json::value body =
                boost::json::parse(message.substr(std::min<std::size_t>(2, message.size())), ec);
            boost::json::object d =
                !ec && body.is_object() ? body.as_object() : boost::json::object{};
            d["requestId"] = id;
            message = boost::json::serialize(
                boost::json::object{{"op", message.size() % 2 ? 7 : 9}, {"d", d}});
        }
        std::optional<std::string> reply = translator.Response(message);
        if (translator.PendingCount() > waiting) fuzz::Fail("a response added waiting requests");
        if (!reply) continue;
        boost::json::error_code ec;
        boost::json::value parsed = boost::json::parse(*reply, ec);
        if (ec) fuzz::Fail("the translator made a 4.x reply that is not JSON");
        // An event comes through as it was sent, for the one place that reads events.
        if (parsed.is_object())
            if (auto event = ObsEvents::Read(parsed.as_object())) {
                ObsEvents::Apply(*event, stats);
                continue;
            }
        OBSResponseHandler::Handle(*reply, stats, [](const std::optional<std::string>&) {});
    }
    return 0;
}
