// The OBS session's receive side: every NUL-separated part of the input is one message the
// client received; the session hands them to the response handler at its late update, and the
// buttons' commands are then sent with whatever the replies left in the stats.
#include <boost/json/parse.hpp>

#include "FuzzSupport.h"
#include "link/FakeWsClient.h"
#include "link/OBSResponseHandler.h"
#include "link/ServerCommunication.h"

using namespace tally;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz::SplitAtNul(fuzz::AsText(data, size));

    // The handler alone: a message that is not JSON throws and leaves the stats as they were.
    for (auto part : parts) {
        OBSStats stats;
        stats.mic1 = "kept";
        try {
            OBSResponseHandler::Handle(part, stats, [](const std::optional<std::string>&) {});
        } catch (const InvalidJsonError&) {
            if (stats.mic1 != "kept") fuzz::Fail("a message that is not JSON changed the stats");
        }
    }

    // The whole session, as the frame loop drives it.
    test::TestPlatform tp;
    auto screen = tp.MakeScreen();
    Element& root = screen->AddRoot("Main");
    auto& session = root.AddComponent<ServerCommunication>();
    screen->StartElement(root);
    test::FakeWsClient* fake = nullptr;
    session.SetClientFactory([&](const std::string& url) {
        auto client = std::make_unique<test::FakeWsClient>(tp.dispatcher, url);
        fake = client.get();
        return client;
    });
    session.ConnectToServer();
    FrameLoop loop(*screen, tp.dispatcher, tp.preferences);
    if (!fake) fuzz::Fail("no client was made");
    fake->Open();
    loop.RunFrame();
    for (auto part : parts) {
        fake->Receive(std::string(part));
        if (part.size() % 3 == 0) loop.RunFrame();
    }
    loop.RunFrame();
    OBSStats stats = session.Stats();
    for (int command = 0; command <= 12; ++command)
        session.SendCommand(command, stats.currentScene);
    if (stats.scenes)
        for (const auto& scene : *stats.scenes)
            session.SendCommand(OBSServerCommands::SetCurrentScene, scene);
    // Everything the session sends is JSON.
    for (const auto& sent : fake->sent) {
        boost::json::error_code ec;
        boost::json::parse(sent, ec);
        if (ec) fuzz::Fail("the session sent a message that is not JSON");
    }
    screen.reset();
    return 0;
}
