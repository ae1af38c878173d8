// The message test console on a real screen: taps go through the toolkit, requests through the
// real session; the end-to-end case talks to obs-sim on 127.0.0.1.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>
#include <thread>

#include "ObsSimServer.h"
#include "link/FakeWsClient.h"
#include "link/LinkComponents.h"
#include "link/ServerCommunication.h"
#include "link/diagnostics/DiagnosticsComponents.h"
#include "link/diagnostics/UIForm.h"
#include "link/diagnostics/UsageExample.h"
#include "support/TestPlatform.h"
#include "ui/InputField.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

namespace tally::test {
namespace {

using namespace std::chrono_literals;

std::string ConsoleScreen(int port) {
    return R"({"roots": [
      {"name": "Session", "components": [
        {"type": "ServerCommunication", "useLocalhost": false, "hostIP": "127.0.0.1", "port": )" +
           std::to_string(port) + R"(}]},
      {"name": "Console", "components": [
        {"type": "UsageExample", "communication": "/Session", "uiForm": "Form"}],
       "children": [
        {"name": "Form", "components": [
          {"type": "UIForm", "inputField": "Input", "serverResponse": "Response"}],
         "children": [
          {"name": "InputText", "components": [{"type": "Text"}]},
          {"name": "Input", "components": [{"type": "InputField", "textComponent": "../InputText"}]},
          {"name": "Response", "components": [{"type": "Text"}]},
          {"name": "Send", "components": [
            {"type": "Image"},
            {"type": "Button", "targetGraphic": ".",
             "onClick": [{"target": "..", "call": "UIForm.SendButtonClicked"}]}]}
         ]}
       ]}
    ]})";
}

class ConsoleTest : public ::testing::Test {
protected:
    ConsoleTest() {
        RegisterUiComponents(platform.registry);
        RegisterLinkComponents(platform.registry);
        RegisterDiagnosticsComponents(platform.registry, NetworkServices{});
        loop.AddStage(ui);
    }
    void Load(int port = 4444) {
        ASSERT_TRUE(screen->LoadJson(boost::json::parse(ConsoleScreen(port)), "console-test.json"));
        ASSERT_TRUE(platform.sink.Texts(LogLevel::Warning).empty())
            << platform.sink.Texts(LogLevel::Warning).front();
        session = screen->FindByPath("/Session")->GetComponent<ServerCommunication>();
        console = screen->FindByPath("/Console")->GetComponent<UsageExample>();
        form = screen->FindByPath("/Console/Form")->GetComponent<UIForm>();
        input = screen->FindByPath("/Console/Form/Input")->GetComponent<InputField>();
        response = screen->FindByPath("/Console/Form/Response")->GetComponent<Text>();
        loop.RunFrame();
    }
    void TapSend() {
        ui.QueueTap({100, 100});  // the send button covers the screen; the texts take no taps
        loop.RunFrame();
    }
    // Requests the session could not send (no connection) are logged with their text.
    int Unsent(std::string_view requestType) const {
        return platform.sink.Count(LogLevel::Info,
                                   "Not connected to OBS, request not sent: {\"request-type\":\"" +
                                       std::string(requestType) + "\"");
    }

    TestPlatform platform;
    std::unique_ptr<Screen> screen = platform.MakeScreen();
    FrameLoop loop{*screen, platform.dispatcher, platform.preferences};
    UiSystem ui{*screen, platform.keyboard};
    ServerCommunication* session = nullptr;
    UsageExample* console = nullptr;
    UIForm* form = nullptr;
    InputField* input = nullptr;
    Text* response = nullptr;
};

TEST_F(ConsoleTest, OneTapSendsOnceAndClearsWhatWasTyped) {
    Load();
    input->SetText("typed text");
    TapSend();
    EXPECT_EQ(Unsent("GetAuthRequired"), 1);
    EXPECT_EQ(input->GetText(), "");
    TapSend();
    EXPECT_EQ(Unsent("GetAuthRequired"), 2);
    EXPECT_FALSE(platform.sink.Contains("typed text"));
}

TEST_F(ConsoleTest, BeforeTheConsoleSubscribedTheFormCallsItDirectlyOnce) {
    Load();
    form->OnSendButtonClicked.Clear();  // as if the console had not started yet
    TapSend();
    EXPECT_EQ(Unsent("GetAuthRequired"), 1);
}

TEST_F(ConsoleTest, HeartbeatAndStatsSendTheirRequestsAsRecords) {
    Load();
    console->UseHeartbeat();
    console->GetStats();
    EXPECT_EQ(Unsent("GetVersion"), 1);
    EXPECT_EQ(Unsent("GetStats"), 1);
}

TEST_F(ConsoleTest, ShowServerResponsePutsTheMessageOnTheLineAfterTheTitle) {
    Load();
    form->ShowServerResponse("ok");
    EXPECT_EQ(response->GetText(), "Server Response:\nok");
}

// Polling replies, events and stray texts arrive in between: the response area shows the
// answer to the console's own request, by its message-id, and nothing else.
TEST_F(ConsoleTest, TheResponseAreaShowsOnlyTheReplyToTheRequestItSent) {
    Load();
    FakeWsClient* fake = nullptr;
    session->SetClientFactory([&](const std::string& url) {
        auto client = std::make_unique<FakeWsClient>(platform.dispatcher, url);
        fake = client.get();
        return client;
    });
    session->ConnectToServer();
    ASSERT_NE(fake, nullptr);
    fake->Open();
    loop.RunFrame();
    ASSERT_TRUE(session->IsConnected());

    TapSend();
    ASSERT_EQ(fake->sent.size(), 1u);
    const std::string id(
        boost::json::parse(fake->sent[0]).as_object().at("message-id").as_string());
    const std::string answer =
        R"({"authRequired":false,"message-id":")" + id + R"(","status":"ok"})";
    fake->Receive(R"({"message-id":"stats","stats":{"fps":30},"status":"ok"})");
    fake->Receive(answer);
    fake->Receive(R"({"message-id":"sstats","recording":false,"status":"ok","streaming":false})");
    fake->Receive(R"({"update-type":"SwitchScenes","scene-name":"Scene 2"})");
    fake->Receive("not JSON");
    fake->Receive(R"({"error":"invalid JSON payload","status":"error"})");
    loop.RunFrame();
    EXPECT_EQ(response->GetText(), "Server Response:\n" + answer);

    // A reply to an earlier request of the console no longer counts once it sent another.
    TapSend();
    fake->Receive(R"({"authRequired":true,"message-id":")" + id + R"(","status":"ok"})");
    loop.RunFrame();
    EXPECT_EQ(response->GetText(), "Server Response:\n" + answer);
    ASSERT_EQ(fake->sent.size(), 2u);
    const std::string second(
        boost::json::parse(fake->sent[1]).as_object().at("message-id").as_string());
    ASSERT_NE(second, id);
    const std::string secondAnswer =
        R"({"authRequired":false,"message-id":")" + second + R"(","status":"ok"})";
    fake->Receive(secondAnswer);
    loop.RunFrame();
    EXPECT_EQ(response->GetText(), "Server Response:\n" + secondAnswer);
}

TEST_F(ConsoleTest, ATapReachesOBSOnceAndTheReplyShowsInTheResponseArea) {
    std::ostringstream requests;
    obssim::SimOptions options;
    options.port = 0;
    options.events = false;  // only replies to our own requests arrive
    options.requestLog = &requests;
    obssim::ObsSimServer sim(options);
    sim.Start();
    Load(sim.Port());

    session->ConnectToServer();
    for (int i = 0; i < 2000 && !session->IsConnected(); ++i) {
        loop.RunFrame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(session->IsConnected()) << session->ErrorDescription().value_or("");

    input->SetText("anything");
    TapSend();
    EXPECT_EQ(input->GetText(), "");
    for (int i = 0; i < 2000 && response->GetText().empty(); ++i) {
        loop.RunFrame();
        std::this_thread::sleep_for(1ms);
    }
    const std::string shown = response->GetText();
    ASSERT_EQ(shown.rfind("Server Response:\n", 0), 0u) << shown;
    const auto reply = boost::json::parse(shown.substr(17)).as_object();
    EXPECT_EQ(reply.at("status"), "ok");
    EXPECT_EQ(reply.at("authRequired"), false);

    // The request as written and logged: the record's fields with "_" made "-".
    const auto lines = platform.sink.Texts(LogLevel::Info);
    auto sent = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("{\"request-type\":\"GetAuthRequired\"", 0) == 0;
    });
    ASSERT_NE(sent, lines.end());
    const auto request = boost::json::parse(*sent).as_object();
    EXPECT_EQ(request.at("message-id").as_string().size(), 16u);
    EXPECT_EQ(reply.at("message-id"), request.at("message-id"));
    EXPECT_EQ(request.at("request-parameters"), "");

    // A message that arrives while the console is closed is not shown.
    console->GetElement().SetActive(false);
    session->EchoSimpleMessage("GetVersion", "closed");
    for (int i = 0; i < 200; ++i) {
        loop.RunFrame();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(response->GetText(), shown);

    // Close normally before the server goes: a client whose peer vanished mid-close holds its
    // workers until the close times out.
    session->Disconnect();
    for (int i = 0; i < 2000 && session->client(); ++i) {
        loop.RunFrame();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(session->client(), nullptr);
    loop.RunFrame();  // the session hands the client it let go of to its reaper
    session->Reaper().WaitIdle();
    sim.Stop();  // joins the server's thread: the request log is complete and ours to read
    std::string all = requests.str();
    std::size_t count = 0;
    for (std::size_t at = all.find("GetAuthRequired"); at != std::string::npos;
         at = all.find("GetAuthRequired", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << all;
}

}  // namespace
}  // namespace tally::test
