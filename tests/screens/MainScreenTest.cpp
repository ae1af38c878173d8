// The app's real main screen (assets/screens/main.json) against obs-sim on loopback, driven by
// taps through the toolkit's hit testing.
#include <gtest/gtest.h>

#include "MainScreenWithSim.h"
#include "ObsSimServer.h"
#include "events/SessionCounter.h"
#include "languages/LocalizationController.h"
#include "link/Obs5Translator.h"
#include "link/ObsProtocolClient.h"
#include "link/WsClient.h"
#include "screens/StatusPanel.h"

namespace tally::test {
namespace {

struct MainScreenTest : MainScreenWithSim {
    void LoadMain() { LoadMainScreen(); }
};

TEST_F(MainScreenTest, LoadsWithoutWarnings) {
    tp.preferences.SetInt("info_shown", 1);
    tp.preferences.SetInt("SessionsCount", 1);
    LoadMain();
    for (const auto& line : tp.sink.Texts(LogLevel::Warning)) ADD_FAILURE() << line;
    EXPECT_TRUE(Shown("/Connect"));
    EXPECT_FALSE(Shown("/Error"));
    EXPECT_FALSE(Shown("/Popups"));
    EXPECT_FALSE(session->useLocalhost);
}

// Input is handed out before a frame's start steps: a tap on Connect in the very first frame
// the button can be hit must find the fields already filled from the store, never store ""
// over the saved address and port.
TEST_F(MainScreenTest, ATapOnConnectInTheFirstFrameItCanBeHitKeepsTheSavedAddress) {
    // A keychain that answers later, as a real one may: the empty field of that first frame
    // is not a request to forget the remembered password.
    struct LateKeychain : MemorySecretStore {
        void Read(const std::string& key, Done done) override {
            reads.push_back([this, key, done] { MemorySecretStore::Read(key, done); });
        }
        std::vector<std::function<void()>> reads;
    } keychain;
    keychain.Write("obs.password/127.0.0.1:4455", "kept-secret", [](const SecretResult&) {});
    tp.platform.secrets = &keychain;
    tp.preferences.SetInt("info_shown", 1);
    tp.preferences.SetInt("SessionsCount", 1);
    tp.preferences.SetString("server.ip", "127.0.0.1");
    tp.preferences.SetString("server.port", "4455");
    screen = tp.MakeScreen();
    ui = std::make_unique<UiSystem>(*screen, tp.keyboard);
    ui->SetScreenSize({390, 844});
    loop = std::make_unique<FrameLoop>(*screen, tp.dispatcher, tp.preferences);
    loop->AddStage(*ui);
    ASSERT_TRUE(screen->Load("screens/main.json"));
    session = At("/Main/ServerCommunication").GetComponent<ServerCommunication>();
    UseFakeClients();
    Selectable* button = At("/Connect/Dialog/ConnectButton").GetComponent<Button>();
    bool tapped = false;
    for (int frame = 0; frame < 5 && !tapped; ++frame) {
        ui->LayoutNow();
        Rect r = At("/Connect/Dialog/ConnectButton").WorldRect();
        Vec2 middle{r.x + r.width / 2, 844 - (r.y + r.height / 2)};
        if (ui->HitTest(middle) == button) {
            ui->QueueTap(middle);
            tapped = true;
        }
        Frame();
    }
    ASSERT_TRUE(tapped);
    EXPECT_EQ(tp.preferences.GetString("server.ip"), "127.0.0.1");
    EXPECT_EQ(tp.preferences.GetString("server.port"), "4455");
    ASSERT_EQ(fakes.size(), 1u);
    EXPECT_EQ(fakes[0]->url, "ws://127.0.0.1:4455");
    EXPECT_EQ(Field("/Connect/Dialog/Ip").GetText(), "127.0.0.1");
    EXPECT_EQ(Field("/Connect/Dialog/Port").GetText(), "4455");

    fakes[0]->Open();
    Frame();
    ASSERT_FALSE(Shown("/Connect"));
    for (auto& read : keychain.reads) read();
    std::optional<std::string> kept;
    keychain.MemorySecretStore::Read("obs.password/127.0.0.1:4455",
                                     [&](const SecretResult& r) { kept = r.secret; });
    EXPECT_EQ(kept, std::optional<std::string>("kept-secret"));
    tp.platform.secrets = nullptr;
}

TEST_F(MainScreenTest, TheConnectDialogCoversTheGridAndSettingsStayReachable) {
    tp.preferences.SetInt("info_shown", 1);
    tp.preferences.SetInt("SessionsCount", 1);
    LoadMain();
    ui->LayoutNow();
    Element& grid = At("/Main/Safe/Grid/ButtonsPanel");
    ASSERT_GT(grid.ChildCount(), 0u);
    Rect cell = grid.Child(0)->WorldRect();
    Graphic* top = ui->RaycastGraphic({cell.x + cell.width / 2, 844 - (cell.y + cell.height / 2)});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetElement().Path().rfind("/Connect", 0), 0u) << top->GetElement().Path();
    Tap("/Connect/Dialog/Settings");
    EXPECT_TRUE(Shown("/Settings"));
    Tap("/Settings/Safe/Close");
    EXPECT_FALSE(Shown("/Settings"));
}

TEST_F(MainScreenTest, AgainstObsSimTheStatusStripShowsLiveAndRecordingThenTheDrop) {
    obssim::ObsSimServer& obs = StartObsSim();
    LoadMain();
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    ASSERT_TRUE(PumpUntil(
        [&] { return TextAt("/Main/Safe/Status/ConnText") == "Connected to 127.0.0.1"; }));
    EXPECT_EQ(ColorAt("/Main/Safe/Status/Dot"), (Color{0, 1, 0, 1}));

    obs.WithState([](obssim::ObsState& s) {
        s.streaming = s.recording = true;
        s.streamStart = s.recordStart = obssim::Clock::now();
    });
    const ColorTheme& theme = *ColorThemeController::instance()->currentTheme();
    ASSERT_TRUE(PumpUntil([&] {
        return ColorAt("/Main/Safe/Status/LiveDot") == theme.warningColor &&
               ColorAt("/Main/Safe/Status/RecDot") == theme.warningColor;
    }));
    EXPECT_EQ(TextAt("/Main/Safe/Status/LiveText").rfind("LIVE: 00:00:0", 0), 0u);
    EXPECT_EQ(TextAt("/Main/Safe/Status/RecText").rfind("REC: 00:00:0", 0), 0u);
    EXPECT_EQ(ColorAt("/Main/Safe/Status/LinkIcon"), theme.selectionColor);

    obs.CloseAll();
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect"); }));
    EXPECT_EQ(ColorAt("/Main/Safe/Status/Dot"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(TextAt("/Main/Safe/Status/ConnText"), "Connected to 127.0.0.1")
        << "the strip keeps its last texts";
    EXPECT_FALSE(Shown("/Error"));
    obs.Stop();
}

// An OBS that stops answering with TCP still open (kill -STOP): the connect dialog comes back
// once the client's idle timeout runs out (shortened here from the app's 5 s).
TEST_F(MainScreenTest, AFrozenObsBringsTheConnectDialogBack) {
    StartObsSim();
    obssim::SimOptions options;
    options.port = 0;
    options.freezeAfter = 4;
    sim = std::make_unique<obssim::ObsSimServer>(options);
    sim->Start();
    tp.preferences.SetString("server.port", std::to_string(sim->Port()));
    LoadMain();
    session->SetClientFactory([this](const std::string& url) -> std::unique_ptr<IWsClient> {
        WsClientOptions limits;
        limits.idleTimeout = std::chrono::milliseconds(400);
        auto inner = std::make_unique<WsClient>(url, tp.log, tp.dispatcher, limits);
        inner->OfferSubprotocol(std::string(Obs5Translator::kSubprotocol));
        return std::make_unique<ObsProtocolClient>(std::move(inner), session->password, tp.log,
                                                   tp.dispatcher, tp.clock);
    });
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil(
        [&] { return TextAt("/Main/Safe/Status/ConnText") == "Connected to 127.0.0.1"; }));
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect"); }, 10));
    EXPECT_EQ(ColorAt("/Main/Safe/Status/Dot"), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(Shown("/Error"));
}

TEST_F(MainScreenTest, ARefusedPortShowsTheErrorDialogOverTheConnectDialog) {
    // A port nobody listens on: bind one, learn its number, close it again.
    obssim::SimOptions options;
    options.port = 0;
    unsigned short port;
    {
        obssim::ObsSimServer probe(options);
        probe.Start();
        port = probe.Port();
        probe.Stop();
    }
    tp.preferences.SetInt("info_shown", 1);
    tp.preferences.SetInt("SessionsCount", 1);
    tp.preferences.SetString("server.ip", "127.0.0.1");
    tp.preferences.SetString("server.port", std::to_string(port));
    LoadMain();
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Error"); }));
    EXPECT_TRUE(Shown("/Connect"));
    ASSERT_TRUE(session->ErrorDescription().has_value());
    Tap("/Error/Dialog/Close");
    EXPECT_FALSE(Shown("/Error"));
}

// "Later" on the rating prompt, then "Introduction" in the settings: the introduction is the
// popup shown, alone, and it is what a tap on the middle of the screen reaches.
TEST_F(MainScreenTest, IntroductionFromTheSettingsAfterLaterOnTheRatingPromptShowsTheIntroduction) {
    SessionCounter::ResetClassState();
    tp.preferences.SetInt("info_shown", 1);
    tp.preferences.SetInt("SessionsCount", 3);
    LoadMain();
    ASSERT_TRUE(Shown("/Popups/Rate"));
    Tap("/Popups/Rate/Panel/Later");
    ASSERT_FALSE(Shown("/Popups"));
    Tap("/Connect/Dialog/Settings");
    ASSERT_TRUE(Shown("/Settings"));
    Tap("/Settings/Safe/Introduction");
    EXPECT_TRUE(Shown("/Popups/Info/Panel/Step1"));
    EXPECT_FALSE(Shown("/Popups/Rate"));
    ui->LayoutNow();
    Rect panel = At("/Popups/Info/Panel").WorldRect();
    Graphic* top =
        ui->RaycastGraphic({panel.x + panel.width / 2, 844 - (panel.y + panel.height / 2)});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetElement().Path().rfind("/Popups/Info", 0), 0u) << top->GetElement().Path();
    SessionCounter::ResetClassState();
}

// A password OBS refused, or one it asks for and did not get, is not a network problem: the
// error dialog says which in plain words instead of the network checks, and its button leads
// to the connect dialog's password field. Both lines; 4.x without a password learns it from the
// "Not Authenticated" answer to the first poll.
TEST_F(MainScreenTest, ARefusedOrMissingPasswordSaysSoAndLeadsToThePasswordField) {
    struct Case {
        int protocol;
        std::optional<std::string> typed;
        bool refused;
    } cases[] = {
        {5, "wrong-guess", true}, {5, {}, false}, {4, "wrong-guess", true}, {4, {}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "protocol " << c.protocol << ", password " << c.typed.value_or("(none)"));
        screen.reset();
        ColorThemeController::ResetInstance();
        LocalizationController::ResetInstance();
        StartObsSim(c.protocol, std::string("hunter2-secret"));
        LoadMain();
        if (c.typed) TypeInto("/Connect/Dialog/Password", *c.typed);
        Tap("/Connect/Dialog/ConnectButton");
        ASSERT_TRUE(PumpUntil([&] { return Shown("/Error"); }));
        Frame();  // texts shown for the first time translate themselves at their first frame
        EXPECT_TRUE(Shown("/Connect"));
        EXPECT_EQ(session->ErrorKind(), c.refused ? ConnectionFailure::PasswordRefused
                                                  : ConnectionFailure::PasswordNeeded);
        EXPECT_EQ(Shown("/Error/Dialog/PasswordRefused"), c.refused);
        EXPECT_EQ(Shown("/Error/Dialog/PasswordNeeded"), !c.refused);
        EXPECT_EQ(
            TextAt(c.refused ? "/Error/Dialog/PasswordRefused" : "/Error/Dialog/PasswordNeeded"),
            c.refused ? "OBS refused the password" : "OBS needs a password");
        EXPECT_TRUE(Shown("/Error/Dialog/PasswordHint"));
        for (const char* check : {"Title", "Check", "Running", "Server", "Address", "OkButton"})
            EXPECT_FALSE(Shown(std::string("/Error/Dialog/") + check)) << check;

        Tap("/Error/Dialog/PasswordButton");
        EXPECT_FALSE(Shown("/Error"));
        EXPECT_TRUE(Shown("/Connect"));
        EXPECT_EQ(ui->FocusedField(), &Field("/Connect/Dialog/Password"));
        // Typing goes to the password field at once; the right password connects.
        for (int i = 0; i < 40; ++i) {
            ui->QueueKey(Key::Backspace, true);
            ui->QueueKey(Key::Backspace, false);
        }
        ui->QueueText("hunter2-secret");
        ui->QueueKey(Key::Enter, true);
        ui->QueueKey(Key::Enter, false);
        Frame();
        EXPECT_EQ(Field("/Connect/Dialog/Password").GetText(), "hunter2-secret");
        Tap("/Connect/Dialog/ConnectButton");
        EXPECT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
        EXPECT_TRUE(PumpUntil([&] { return session->Stats().scenes != nullptr; }));

        // A failure that is not about the password shows the network checks again.
        sim->CloseAll();
        ASSERT_TRUE(PumpUntil([&] { return Shown("/Connect"); }));
        sim.reset();  // nobody listens on the port any more
        Tap("/Connect/Dialog/ConnectButton");
        ASSERT_TRUE(PumpUntil([&] { return Shown("/Error"); }));
        EXPECT_EQ(session->ErrorKind(), ConnectionFailure::Other);
        for (const char* check : {"Title", "Running", "Server", "Address", "OkButton"})
            EXPECT_TRUE(Shown(std::string("/Error/Dialog/") + check)) << check;
        for (const char* part :
             {"PasswordRefused", "PasswordNeeded", "PasswordHint", "PasswordButton"})
            EXPECT_FALSE(Shown(std::string("/Error/Dialog/") + part)) << part;
    }
}

// Taps on the real grid against obs-sim: each is checked on OBS's side, then on the button's
// look after the next poll. Default layout: stream, record, mic 1, desktop 1, mic 2, desktop 2,
// scenes 0 to 5.
TEST_F(MainScreenTest, AgainstObsSimEveryKindOfButtonControlsOBS) {
    obssim::ObsSimServer& obs = StartObsSim();
    LoadMain();
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    // Wait until OBS's names have arrived (the mute queries follow the special sources).
    ASSERT_TRUE(
        PumpUntil([&] { return session->Stats().mic1.has_value() && session->Stats().scenes; }));

    const ColorTheme& theme = *ColorThemeController::instance()->currentTheme();
    auto tapCell = [&](int i) {
        ui->LayoutNow();
        Rect r = At("/Main/Safe/Grid/ButtonsPanel").Child(static_cast<std::size_t>(i))->WorldRect();
        ui->QueueTap({r.x + r.width / 2, 844 - (r.y + r.height / 2)});
        Frame();
    };
    auto title = [&](int i) {
        return At("/Main/Safe/Grid/ButtonsPanel")
            .Child(static_cast<std::size_t>(i))
            ->Find("Title")
            ->GetComponent<Text>();
    };
    auto obsState = [&](auto read) {
        decltype(read(std::declval<obssim::ObsState&>())) value{};
        obs.WithState([&](obssim::ObsState& s) { value = read(s); });
        return value;
    };

    tapCell(0);  // start streaming
    ASSERT_TRUE(
        PumpUntil([&] { return obsState([](obssim::ObsState& s) { return s.streaming; }); }));
    ASSERT_TRUE(PumpUntil([&] { return title(0)->GetColor() == theme.warningColor; }));
    EXPECT_EQ(title(0)->GetText().size(), 8u) << title(0)->GetText();  // the running timecode
    tapCell(0);                                                        // and stop it again
    ASSERT_TRUE(
        PumpUntil([&] { return !obsState([](obssim::ObsState& s) { return s.streaming; }); }));

    tapCell(1);  // start recording
    ASSERT_TRUE(
        PumpUntil([&] { return obsState([](obssim::ObsState& s) { return s.recording; }); }));
    ASSERT_TRUE(PumpUntil([&] { return title(1)->GetColor() == theme.warningColor; }));
    tapCell(1);
    ASSERT_TRUE(
        PumpUntil([&] { return !obsState([](obssim::ObsState& s) { return s.recording; }); }));

    const std::string mic = *session->Stats().mic1;
    const std::string desktop = *session->Stats().desktopAudio1;
    tapCell(2);  // mute the first microphone
    ASSERT_TRUE(
        PumpUntil([&] { return obsState([&](obssim::ObsState& s) { return s.muted[mic]; }); }));
    ASSERT_TRUE(PumpUntil(
        [&] { return session->Stats().mic1Mute && title(2)->GetColor() == theme.warningColor; }));
    tapCell(2);  // and unmute it
    ASSERT_TRUE(
        PumpUntil([&] { return !obsState([&](obssim::ObsState& s) { return s.muted[mic]; }); }));

    tapCell(3);  // mute the first desktop source
    ASSERT_TRUE(
        PumpUntil([&] { return obsState([&](obssim::ObsState& s) { return s.muted[desktop]; }); }));
    ASSERT_TRUE(PumpUntil([&] {
        return session->Stats().desktopAudio1Mute && title(3)->GetColor() == theme.warningColor;
    }));
    tapCell(3);
    ASSERT_TRUE(PumpUntil(
        [&] { return !obsState([&](obssim::ObsState& s) { return s.muted[desktop]; }); }));

    tapCell(7);  // the second scene
    ASSERT_TRUE(PumpUntil(
        [&] { return obsState([](obssim::ObsState& s) { return s.currentScene; }) == "Scene 2"; }));
    ASSERT_TRUE(PumpUntil(
        [&] { return session->Stats().currentScene == std::optional<std::string>("Scene 2"); }));
    EXPECT_EQ(title(7)->GetText(), "Scene 2");
    obs.Stop();
}

// A change made at the OBS computer, on either line, shows on the strip and the grid before the
// next poll: the fake clock moves less than the poll period and no tick runs in between.
TEST_F(MainScreenTest, AgainstObsSimAChangeInObsShowsBeforeTheNextPoll) {
    for (int protocol : {4, 5}) {
        SCOPED_TRACE(testing::Message() << "protocol " << protocol);
        obssim::ObsSimServer& obs = StartObsSim(protocol);
        LoadMain();
        Tap("/Connect/Dialog/ConnectButton");
        ASSERT_TRUE(PumpUntil([&] {
            OBSStats s = session->Stats();
            return !Shown("/Connect") && s.mic1 && s.scenes && s.currentScene == "Scene 1";
        }));
        auto* panel = At("/Main/Safe/Status").GetComponent<StatusPanel>();
        ASSERT_NE(panel, nullptr);
        // Frames without time: the poll's replies come in, no new poll goes out.
        for (int i = 0; i < 50; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const float nextTick = panel->NextUpdateTimestamp();
        const double start = tp.clock.RealtimeSinceStartup();

        obs.Act(R"({"request-type":"StartStreaming","message-id":"a"})");
        obs.Act(R"({"source":"Mic/Aux","mute":true,"request-type":"SetMute","message-id":"b"})");
        obs.Act(R"({"scene-name":"Scene 2","request-type":"SetCurrentScene","message-id":"c"})");
        const ColorTheme& theme = *ColorThemeController::instance()->currentTheme();
        Element& grid = At("/Main/Safe/Grid/ButtonsPanel");
        auto title = [&](std::size_t i) {
            return grid.Child(i)->Find("Title")->GetComponent<Text>();
        };
        bool shown = false;
        for (int i = 0; i < 2000 && !shown; ++i) {
            // Time runs, but never up to the next tick.
            if (tp.clock.RealtimeSinceStartup() + 0.0002 < nextTick) tp.clock.Advance(0.0001);
            Frame();
            shown = TextAt("/Main/Safe/Status/LiveText") == "LIVE: 00:00:00" &&
                    ColorAt("/Main/Safe/Status/LiveDot") == theme.warningColor &&
                    title(0)->GetColor() == theme.warningColor &&
                    title(2)->GetColor() == theme.warningColor &&
                    title(7)->GetColor() == theme.itemBackColor;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(panel->NextUpdateTimestamp(), nextTick) << "no tick, so no poll, in between";
        EXPECT_LT(tp.clock.RealtimeSinceStartup() - start, StatusPanel::updateDelay);
        session->Disconnect();
        ASSERT_TRUE(PumpUntil([&] { return session->client() == nullptr; }));
        screen.reset();
        obs.Stop();
    }
}

// A 5.x OBS with a password: a wrong one shows the error dialog, the right one connects and is
// kept in the keychain for that address, and the password never reaches the store or the log.
TEST_F(MainScreenTest, APasswordTypedInTheDialogOpensA5xOBSAndIsKeptInTheKeychainOnly) {
    MemorySecretStore keychain;
    tp.platform.secrets = &keychain;
    StartObsSim(5, std::string("hunter2-secret"));
    LoadMain();
    ASSERT_TRUE(Shown("/Connect/Dialog/PasswordNote")) << "a store that forgets says so";
    TypeInto("/Connect/Dialog/Password", "wrong-guess");
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return Shown("/Error"); }));
    EXPECT_NE(session->ErrorDescription().value_or("").find("Authentication failed"),
              std::string::npos);
    Tap("/Error/Dialog/Close");

    TypeInto("/Connect/Dialog/Password", "hunter2-secret");
    Tap("/Connect/Dialog/ConnectButton");
    ASSERT_TRUE(PumpUntil([&] { return !Shown("/Connect"); }));
    ASSERT_TRUE(PumpUntil([&] { return session->Stats().scenes != nullptr; }));

    std::optional<std::string> kept;
    keychain.Read("obs.password/127.0.0.1:" + std::to_string(sim->Port()),
                  [&](const SecretResult& r) { kept = r.secret; });
    EXPECT_EQ(kept, std::optional<std::string>("hunter2-secret"));
    for (const auto& [key, value] : tp.preferences.Values()) {
        const auto* text = std::get_if<std::string>(&value);
        EXPECT_TRUE(!text || text->find("hunter2") == std::string::npos) << key;
    }
    for (const auto& line : tp.sink.Lines())
        EXPECT_EQ(line.text.find("hunter2"), std::string::npos) << line.text;
    EXPECT_EQ(Field("/Connect/Dialog/Password").DisplayText().find("hunter2"), std::string::npos);
}

}  // namespace
}  // namespace tally::test
