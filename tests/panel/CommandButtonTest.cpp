// The five kinds of command button: what they show from OBS's state and what a tap sends.
#include "PanelFixture.h"
#include "panel/DesktopAudioButton.h"
#include "panel/MicButton.h"
#include "panel/RecordButton.h"
#include "panel/SceneButton.h"
#include "panel/StreamButton.h"
#include "ui/Image.h"
#include "ui/OpacityGroup.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

using A = ButtonAction;
using C = OBSServerCommands;
using Sent = RecordingServer::Sent;

// Every kind, with indexes inside and outside what OBS reports.
constexpr const char* kAllKinds = R"({"Buttons":[
    {"Action":1,"Index":0},{"Action":2,"Index":0},
    {"Action":4,"Index":0},{"Action":4,"Index":1},{"Action":4,"Index":2},{"Action":4,"Index":-1},
    {"Action":3,"Index":0},{"Action":3,"Index":1},{"Action":3,"Index":5},
    {"Action":5,"Index":0},{"Action":5,"Index":2},{"Action":5,"Index":3},{"Action":5,"Index":-1},
    {"Action":0,"Index":0}]})";

OBSStats LiveStats() {
    OBSStats s;
    s.streaming = true;
    s.stream_timecode = "00:12:31";
    s.recording = false;
    s.rec_timecode = "00:03:10";
    s.mic1 = "Mic/Aux";
    s.mic1Mute = true;
    s.mic2 = "Mic 2";
    s.desktopAudio1 = "Desktop Audio";
    s.desktopAudio2 = "Desktop 2";
    s.desktopAudio2Mute = true;
    s.scenes = std::make_shared<const SceneList>(SceneList{"Intro", "Gameplay", "BRB"});
    s.currentScene = "Intro";
    return s;
}

class CommandButtonTest : public PanelFixture {
protected:
    void SetUp() override {
        tp.preferences.SetString("layout.custom", kAllKinds);
        Load();
        Server().stats = LiveStats();
        Frame();
    }
    template <typename T>
    T& Button(int position) {
        auto* b = dynamic_cast<T*>(MainPanel().GetButton(position));
        EXPECT_NE(b, nullptr) << position;
        return *b;
    }
    static Color Role(ColorId id) { return RoleColor(id); }
};

TEST_F(CommandButtonTest, TapsSendTheCommandForTheStateShownThenReportThePosition) {
    struct Case {
        int position;
        std::optional<Sent> sent;
    } cases[] = {
        {0, Sent{C::StopStreaming, ""}},        // streaming
        {1, Sent{C::StartRecording, ""}},       // not recording
        {2, Sent{C::MicUnmute, "Mic/Aux"}},     // first microphone, muted
        {3, Sent{C::MicMute, "Mic 2"}},         // second, unmuted
        {4, std::nullopt},                      // no third microphone reported
        {5, std::nullopt},                      // a negative index is no microphone
        {6, Sent{C::DesktopAudioMute, "0"}},    // first desktop source, unmuted
        {7, Sent{C::DesktopAudioUnmute, "1"}},  // second, muted
        {8, std::nullopt},                      // desktop index 5: no such source
        {9, Sent{C::SetCurrentScene, "Intro"}},
        {10, Sent{C::SetCurrentScene, "BRB"}},
        {11, std::nullopt},  // beyond the three scenes: dimmed
        {12, std::nullopt},  // negative scene index: dimmed
        {13, std::nullopt},  // empty cell
    };
    std::vector<std::pair<int, std::size_t>> clicks;  // position, commands sent by then
    MainPanel().OnButtonClick.Add([&](int32_t p) { clicks.emplace_back(p, Server().sent.size()); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Server().sent.clear();
        clicks.clear();
        Tap(*MainPanel().buttons[c.position]);
        if (c.sent)
            EXPECT_EQ(Server().sent, std::vector<Sent>{*c.sent});
        else
            EXPECT_TRUE(Server().sent.empty());
        // Reported once, with the position, after the command went out.
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].first, c.position);
        EXPECT_EQ(clicks[0].second, c.sent ? 1u : 0u);
    }
}

TEST_F(CommandButtonTest, TapFollowsTheStateLastShownNotTheServersNewest) {
    Server().stats.streaming = false;  // OBS changed, the button has not copied it yet
    Server().sent.clear();
    ui->LayoutNow();
    const Rect& r = MainPanel().buttons[0]->WorldRect();
    ui->QueueTap({r.x + r.width / 2, 844 - (r.y + r.height / 2)});
    Frame();  // input is delivered before this frame's copy
    EXPECT_EQ(Server().sent, (std::vector<Sent>{{C::StopStreaming, ""}}));
}

TEST_F(CommandButtonTest, StreamAndRecordShowTimecodeWhenOnAndStartTextWhenOff) {
    auto& stream = Button<StreamButton>(0);
    auto& record = Button<RecordButton>(1);
    EXPECT_EQ(stream.title->GetText(), "00:12:31");
    EXPECT_EQ(stream.title->GetColor(), Role(ColorId::Warning));
    EXPECT_EQ(stream.icon->GetColor(), Role(ColorId::Warning));
    EXPECT_EQ(record.title->GetText(), "Start recording");
    EXPECT_EQ(record.title->GetColor(), Role(ColorId::Disabled));
    EXPECT_EQ(record.icon->GetColor(), Role(ColorId::Disabled));

    Server().stats.streaming = false;
    Server().stats.recording = true;
    Frame();
    EXPECT_EQ(stream.title->GetText(), "Start streaming");
    EXPECT_EQ(stream.title->GetColor(), Role(ColorId::Disabled));
    EXPECT_EQ(record.title->GetText(), "00:03:10");
    EXPECT_EQ(record.icon->GetColor(), Role(ColorId::Warning));
}

TEST_F(CommandButtonTest, AudioButtonsShowSourceNameMuteIconAndColors) {
    struct Case {
        int position;
        const char* title;
        uint32_t glyph;
        ColorId titleColor, iconColor;
        float alpha;  // a source OBS has not reported is dimmed like an empty scene slot
    } cases[] = {
        {2, "Mic/Aux", 0xF36D, ColorId::Warning, ColorId::Warning, 1},  // muted: offSprite
        {3, "Mic 2", 0xF36C, ColorId::Disabled, ColorId::Selection, 1},
        {4, "Mic-3", 0xF36C, ColorId::Disabled, ColorId::Selection, 0.1f},  // not reported
        {5, "Mic-0", 0xF36C, ColorId::Disabled, ColorId::Selection, 0.1f},  // index -1
        {6, "Desktop Audio", 0xF57E, ColorId::Disabled, ColorId::Selection, 1},
        {7, "Desktop 2", 0xF581, ColorId::Warning, ColorId::Warning, 1},
        {8, "Desktop-6", 0xF57E, ColorId::Disabled, ColorId::Selection, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        auto& b = Button<AudioSourceButton>(c.position);
        EXPECT_EQ(b.title->GetText(), c.title);
        EXPECT_EQ(b.icon->GetSprite().glyph, c.glyph);
        EXPECT_EQ(b.title->GetColor(), Role(c.titleColor));
        EXPECT_EQ(b.icon->GetColor(), Role(c.iconColor));
        ASSERT_NE(b.opacityGroup, nullptr);
        EXPECT_FLOAT_EQ(b.opacityGroup->Alpha(), c.alpha);
    }
    // An empty name counts as not reported.
    Server().stats.mic2 = "";
    Frame();
    EXPECT_EQ(Button<MicButton>(3).title->GetText(), "Mic-2");
    EXPECT_FLOAT_EQ(Button<MicButton>(3).opacityGroup->Alpha(), 0.1f);
    Server().stats.mic2 = "Headset";
    Frame();
    EXPECT_FLOAT_EQ(Button<MicButton>(3).opacityGroup->Alpha(), 1.f);
}

TEST_F(CommandButtonTest, SceneButtonsFollowTheCurrentSceneAndDimEmptySlots) {
    auto& intro = Button<SceneButton>(9);
    auto& brb = Button<SceneButton>(10);
    auto& beyond = Button<SceneButton>(11);
    EXPECT_EQ(intro.title->GetText(), "Intro");
    EXPECT_EQ(intro.background->GetColor(), Role(ColorId::Selection));
    EXPECT_EQ(intro.title->GetColor(), Role(ColorId::ItemBack));
    EXPECT_EQ(intro.icon->GetColor(), Role(ColorId::ItemBack));
    EXPECT_EQ(intro.opacityGroup->Alpha(), 1.f);
    EXPECT_EQ(brb.title->GetText(), "BRB");
    EXPECT_EQ(brb.background->GetColor(), Role(ColorId::ItemBack));
    EXPECT_EQ(brb.title->GetColor(), Role(ColorId::Disabled));
    EXPECT_EQ(beyond.title->GetText(), "");
    EXPECT_FLOAT_EQ(beyond.opacityGroup->Alpha(), 0.1f);
    EXPECT_EQ(beyond.background->GetColor(), Role(ColorId::Disabled));
    EXPECT_EQ(beyond.icon->GetColor(), Role(ColorId::Disabled));
    EXPECT_FLOAT_EQ(Button<SceneButton>(12).opacityGroup->Alpha(), 0.1f);

    // OBS switches scenes: the frame after the reply the buttons swap looks.
    Server().stats.currentScene = "BRB";
    Frame();
    EXPECT_EQ(intro.background->GetColor(), Role(ColorId::ItemBack));
    EXPECT_EQ(intro.title->GetColor(), Role(ColorId::Disabled));
    EXPECT_EQ(brb.background->GetColor(), Role(ColorId::Selection));
    EXPECT_EQ(brb.icon->GetColor(), Role(ColorId::ItemBack));

    // A fourth scene appears: the dimmed slot lights up; an absent current scene matches none.
    Server().stats.scenes =
        std::make_shared<const SceneList>(SceneList{"Intro", "Gameplay", "BRB", "Ending"});
    Server().stats.currentScene.reset();
    Frame();
    EXPECT_EQ(beyond.title->GetText(), "Ending");
    EXPECT_EQ(beyond.opacityGroup->Alpha(), 1.f);
    EXPECT_EQ(brb.background->GetColor(), Role(ColorId::ItemBack));
}

// Buttons copy the stats every frame, but the scene list is shared, not copied name by name.
TEST_F(CommandButtonTest, EveryButtonSharesTheServersSceneList) {
    const SceneList* list = Server().stats.scenes.get();
    for (int p : {9, 10, 11, 12}) EXPECT_EQ(Button<SceneButton>(p).stats.scenes.get(), list);
    EXPECT_EQ(Button<StreamButton>(0).stats.scenes.get(), list);
}

// Counts the texts drawn; draws nothing.
class CountingPainter : public Painter {
public:
    void FillRect(const PaintRect&, Color) override {}
    void FillRoundedRect(const PaintRect&, float, Color) override {}
    void DrawText(const PaintRect&, std::string_view, const TextStyle&, Color) override { ++texts; }
    void DrawIcon(const PaintRect&, uint32_t, float, Color) override {}
    void PushClip(const PaintRect&) override {}
    void PopClip() override {}
    Vec2 MeasureText(std::string_view text, const TextStyle& style, float) override {
        ++texts;
        return {static_cast<float>(text.size()) * style.fontSize / 2, style.fontSize};
    }
    int texts = 0;
};

// Frames with nothing new change nothing on screen: no text is laid out again, no repaint.
TEST_F(CommandButtonTest, UnchangedStatsDoNotRepaint) {
    CountingPainter painter;
    ui->SetPainter(&painter);
    Frame(2);
    const long paints = ui->PaintCount();
    const int texts = painter.texts;
    EXPECT_GT(texts, 0);
    Frame(5);
    EXPECT_EQ(ui->PaintCount(), paints);
    EXPECT_EQ(painter.texts, texts);
    Server().stats.stream_timecode = "00:12:32";
    Frame();
    EXPECT_EQ(ui->PaintCount(), paints + 1);
    EXPECT_EQ(Button<StreamButton>(0).title->GetText(), "00:12:32");
    ui->SetPainter(nullptr);
}

TEST_F(CommandButtonTest, ThemeChangeRepaintsAtOnceAndNoServerMeansNoRefresh) {
    auto& stream = Button<StreamButton>(0);
    auto theme = std::make_shared<ColorTheme>(*TestTheme(tp.log));
    theme->themeName = "other";
    theme->warningColor = {1, 0, 0, 1};
    auto& controller = *ColorThemeController::instance();
    controller.SetThemes({controller.themes()[0], theme});
    controller.LoadThemeByName("other");
    EXPECT_EQ(stream.title->GetColor(), (Color{1, 0, 0, 1}));

    // Without a server the button keeps its copy and only repaints on a theme change.
    stream.server = nullptr;
    Server().stats.stream_timecode = "01:00:00";
    Frame();
    EXPECT_EQ(stream.title->GetText(), "00:12:31");
}

// Made from its template, a button is themed and painted once before any panel initialises
// it: empty stats, index 0.
TEST_F(CommandButtonTest, BeforeInitAButtonPaintsFromEmptyStatsAndIndexZero) {
    Element& root = screen->AddRoot("Loose");
    screen->StartElement(root);
    Element* mic = screen->Instantiate(*tp.assets.GetTemplate("templates/buttons/mic.json"), root);
    Element* stream =
        screen->Instantiate(*tp.assets.GetTemplate("templates/buttons/stream.json"), root);
    ASSERT_TRUE(mic && stream);
    auto* micButton = mic->GetComponent<MicButton>();
    EXPECT_EQ(micButton->title->GetText(), "Mic-1");
    EXPECT_EQ(micButton->icon->GetColor(), Role(ColorId::Selection));
    EXPECT_EQ(stream->GetComponent<StreamButton>()->title->GetText(), "Start streaming");
    // No server: nothing to copy, nothing changes; a tap reports to no panel and sends nothing.
    Frame(2);
    EXPECT_EQ(micButton->title->GetText(), "Mic-1");
    Server().sent.clear();
    Tap(*mic);
    EXPECT_TRUE(Server().sent.empty());
}

}  // namespace
}  // namespace tally::test
