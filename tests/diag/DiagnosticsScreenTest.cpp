// The diagnostics screen as shipped: loaded from its asset beside a session, driven by taps.
// The sweep runs over a fake interface list whose gateway is 127.0.0.1.
#include <gtest/gtest.h>

#include "appearance/AppearanceComponents.h"
#include "diag/FakeNetwork.h"
#include "link/LinkComponents.h"
#include "link/ServerCommunication.h"
#include "link/diagnostics/DiagnosticsComponents.h"
#include "link/diagnostics/NetworkDiscover.h"
#include "support/TestPlatform.h"
#include "support/UiDriving.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/Text.h"
#include "ui/UiSystem.h"

namespace tally::test {
namespace {

// Loads the shipped screen next to a session that is never connected, then drives it through
// queued taps and whole frames. A sweep is observed through the screen's texts and the shared ping
// script, the console buttons through the log lines of requests that could not be sent.
class DiagnosticsScreenTest : public ::testing::Test {
protected:
    DiagnosticsScreenTest() {
        RegisterUiComponents(platform.registry);
        RegisterAppearanceComponents(platform.registry);
        RegisterLinkComponents(platform.registry);
        RegisterDiagnosticsComponents(platform.registry,
                                      NetworkServices{&interfaces, ScriptedPingers(script)});
        loop.AddStage(ui);
        // The session is added and started before the asset loads, so it is already there when the
        // screen's own components come up.
        Element& session = screen->AddRoot("Session");
        session.AddComponent<ServerCommunication>();
        screen->StartElement(session);
        // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor
        // cannot do that.
        EXPECT_TRUE(screen->Load("screens/diagnostics.json"));
        EXPECT_TRUE(platform.sink.Texts(LogLevel::Warning).empty())
            << platform.sink.Texts(LogLevel::Warning).front();
        loop.RunFrame();
    }
    // Taps the middle of an element, in window coordinates (y down).
    void Tap(const std::string& path) {
        // The hit test first proves that the button itself is what a tap at this point reaches, so
        // a covering element fails here. The tap is only queued; the frame after it delivers it.
        const Vec2 point = MiddleInWindow(ui, *screen->FindByPath(path));
        ASSERT_EQ(ui.HitTest(point), screen->FindByPath(path)->GetComponent<Button>()) << path;
        ui.QueueTap(point);
        loop.RunFrame();
    }
    const std::string& TextOf(const std::string& path) {
        return screen->FindByPath(path)->GetComponent<Text>()->GetText();
    }

    TestPlatform platform;
    // Only test0 has a gateway, so the sweep starts from 127.0.0.1. The registry holds a pointer
    // to this member, so it stays declared before the screen and is destroyed after it.
    FixedNetworkInterfaces interfaces{
        {Interface("lo", true, true, {}), Interface("test0", true, false, {"127.0.0.1"})}};
    std::shared_ptr<PingScript> script = std::make_shared<PingScript>();
    std::unique_ptr<Screen> screen = platform.MakeScreen();
    FrameLoop loop{*screen, platform.dispatcher, platform.preferences};
    UiSystem ui{*screen, platform.keyboard};
};

TEST_F(DiagnosticsScreenTest, ATapStartsTheSweepAndTheScreenFollowsIt) {
    for (int i = 0; i < 30; ++i) loop.RunFrame();
    EXPECT_EQ(script->pingersMade, 0);  // nothing pings on its own
    EXPECT_EQ(TextOf("/Diagnostics/Sweep/Progress"), "0/254");

    // The pingers share this script and read it at each send and poll, so it can still be changed
    // after the components are registered.
    script->active = {"127.0.0.250"};
    script->pollsBeforeAnswer = 1;
    Tap("/Diagnostics/Sweep/Start");
    auto* start = screen->FindByPath("/Diagnostics/Sweep/Start")->GetComponent<Button>();
    EXPECT_FALSE(start->Interactable());
    // The tap's frame already polled once more: the first answer is in, the second address out.
    EXPECT_EQ(TextOf("/Diagnostics/Sweep/Progress"), "2/254");
    EXPECT_EQ(TextOf("/Diagnostics/Sweep/Lines"), "gateway : 127.0.0.1\n!>>127.0.0.1 is down");
    loop.RunFrame();
    EXPECT_EQ(TextOf("/Diagnostics/Sweep/Progress"), "3/254");

    auto* discover = screen->FindByPath("/Diagnostics/Sweep")->GetComponent<NetworkDiscover>();
    // The bound turns a sweep that never ends into a failed check instead of a hang; the extra
    // frame lets the texts catch up with the end of the sweep.
    for (int i = 0; i < 2000 && discover->IsSweeping(); ++i) loop.RunFrame();
    loop.RunFrame();
    EXPECT_EQ(TextOf("/Diagnostics/Sweep/Progress"), "254/254");
    const std::string& lines = TextOf("/Diagnostics/Sweep/Lines");
    // Thirteen line breaks separate 14 lines, here the addresses .241 to .254, so the active .250
    // is still visible while the gateway line has scrolled out.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 13);  // the last 14 lines
    EXPECT_NE(lines.find("!>>127.0.0.250 is active\n!>>127.0.0.251 is down"), std::string::npos);
    EXPECT_EQ(lines.substr(lines.rfind('\n') + 1), "!>>127.0.0.254 is down");
    EXPECT_TRUE(start->Interactable());
    EXPECT_EQ(script->sent.size(), 254u);
}

TEST_F(DiagnosticsScreenTest, TheConsoleButtonsSendOneRequestEachThroughTheScreensSession) {
    auto* input = screen->FindByPath("/Diagnostics/Console/Input")->GetComponent<InputField>();
    input->SetText("hello");
    Tap("/Diagnostics/Console/Send");
    Tap("/Diagnostics/Console/Heartbeat");
    Tap("/Diagnostics/Console/Stats");
    // Without a connection each request leaves one log line with its type, so a count of 1 shows
    // that its button sent exactly once.
    for (const char* type : {"GetAuthRequired", "GetVersion", "GetStats"})
        EXPECT_EQ(platform.sink.Count(LogLevel::Info,
                                      std::string("Not connected to OBS, request not sent: "
                                                  "{\"request-type\":\"") +
                                          type + "\""),
                  1)
            << type;
    EXPECT_EQ(input->GetText(), "");
}

}  // namespace
}  // namespace tally::test
