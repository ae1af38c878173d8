// The mixer on the real main screen against obs-sim on both lines: opened from the status
// strip, a row per audio input, a drag and a mute tap reach OBS, OBS's own changes show, and
// on 5.x the level meters are subscribed only while the mixer is shown.
#include <sstream>

#include "MainScreenWithSim.h"
#include "link/FaderCurve.h"
#include "screens/FaderTrack.h"
#include "screens/MixerRow.h"
#include "screens/MixerScreen.h"

namespace tally::test {
namespace {

using MixerScreenTest = MainScreenWithSim;

TEST_F(MixerScreenTest, RowsPerAudioInputDragAndMuteReachOBSAndMetersOnlyWhileShownOn5x) {
    for (int protocol : {5, 4}) {
        SCOPED_TRACE("protocol " + std::to_string(protocol));
        std::ostringstream requests;
        StartAndConnect(protocol, &requests);
        Tap("/Main/Safe/Status/MixerButton");
        ASSERT_TRUE(Shown("/Mixer"));
        auto& mixer = *At("/Mixer").GetComponent<MixerScreen>();
        ASSERT_TRUE(PumpUntil([&] { return mixer.Rows().size() == 5; }));
        std::vector<std::string> names;
        for (auto* row : mixer.Rows()) names.push_back(row->InputName());
        EXPECT_EQ(names, (std::vector<std::string>{"Desktop Audio", "Desktop Audio 2", "Mic/Aux",
                                                   "Headset", "Music"}))
            << "OBS's order; the camera has no audio";
        Element& music = mixer.Rows()[4]->GetElement();
        auto& track = *music.Find("Fader")->GetComponent<FaderTrack>();
        if (protocol == 5) {
            EXPECT_TRUE(PumpUntil([&] { return !mixer.Model().Find("Music")->levels.empty(); }));
            EXPECT_TRUE(track.MeterShown());
        } else {
            EXPECT_FALSE(track.MeterShown()) << "4.x has no meters";
        }

        // A drag from the right end to the middle of the Music fader.
        ui->LayoutNow();
        const Rect r = music.Find("Fader")->WorldRect();
        const float y = 844 - (r.y + r.height / 2);
        const float start = track.TravelStart(r), end = track.TravelEnd(r);
        ui->QueuePointer({PointerEvent::Type::Down, {end, y}});
        for (int i = 1; i <= 10; ++i)
            ui->QueuePointer({PointerEvent::Type::Move, {end - (end - start) / 2 * i / 10, y}});
        ui->QueuePointer({PointerEvent::Type::Up, {(start + end) / 2, y}});
        Frame();
        const double wanted = fader_curve::DbToMul(fader_curve::PositionToDb(0.5f));
        auto obsVolume = [&] {
            double v = -1;
            sim->WithState([&](obssim::ObsState& s) {
                v = s.volume.count("Music") ? s.volume["Music"] : 1.0;
            });
            return v;
        };
        EXPECT_TRUE(PumpUntil([&] { return std::abs(obsVolume() - wanted) < 1e-4; }))
            << obsVolume() << " wanted " << wanted;
        EXPECT_EQ(music.Find("Db")->GetComponent<Text>()->GetText(), "-18.7 dB");

        // Mute from the row, then a change made at OBS itself shows on the row.
        Tap("/Mixer/Safe/Rows/Row/Mute");  // the first row: Desktop Audio
        auto obsMuted = [&](const std::string& name) {
            bool m = false;
            sim->WithState([&](obssim::ObsState& s) { m = s.muted[name]; });
            return m;
        };
        EXPECT_TRUE(PumpUntil([&] { return obsMuted("Desktop Audio"); }));
        const ColorTheme& theme = *ColorThemeController::instance()->currentTheme();
        EXPECT_TRUE(
            PumpUntil([&] { return ColorAt("/Mixer/Safe/Rows/Row/Mute") == theme.warningColor; }));
        session->SendRequest(
            R"({"source":"Mic/Aux","volume":0.125,"request-type":"SetVolume","message-id":"x"})");
        if (protocol == 5)
            session->SendRequest(
                R"({"inputName":"Mic/Aux","inputVolumeMul":0.125,"request-type":"SetInputVolume","message-id":"x"})");
        EXPECT_TRUE(PumpUntil(
            [&] { return std::abs(mixer.Model().Find("Mic/Aux")->volumeMul - 0.125f) < 1e-6; }));

        int meters = 0;
        Subscription count(session->MessageReceived, [&](const std::string& message) {
            if (message.find("InputVolumeMeters") != std::string::npos) ++meters;
        });
        Tap("/Mixer/Safe/Close");
        EXPECT_FALSE(Shown("/Mixer"));
        // Until no meter has come for a fifth of a second (OBS sends them every 50 ms).
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int seen = -1; seen != meters && std::chrono::steady_clock::now() < give_up;) {
            seen = meters;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (std::chrono::steady_clock::now() < until) {
                Frame();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        sim->Stop();
        const std::string log = requests.str();
        if (protocol == 5) {
            auto subscriptions = [&](std::size_t at) {
                const auto value = log.find("eventSubscriptions", at);
                return std::stol(log.substr(log.find(':', value) + 1));
            };
            const auto on = log.find(R"("op":3)");
            ASSERT_NE(on, std::string::npos);
            EXPECT_NE(subscriptions(on) & (1 << 16), 0) << "subscribed to the meters";
            const auto off = log.find(R"("op":3)", on + 1);
            ASSERT_NE(off, std::string::npos) << "unsubscribed when the mixer left";
            EXPECT_EQ(subscriptions(off) & (1 << 16), 0);
        } else {
            EXPECT_EQ(log.find(R"("op")"), std::string::npos);
        }
        screen.reset();
        sim.reset();
    }
}

}  // namespace
}  // namespace tally::test
