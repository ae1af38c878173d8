// Server data on its way to the screen: the app's real main screen (assets/screens/main.json,
// every component registered, the toolkit laying out and painting each frame) connected to a
// fake OBS whose replies the fuzzer writes. Replies reach the status strip and the button
// labels through the session's record; taps go through hit testing. Where the fuzz build has
// Qt (TALLY_WITH_QT), the frames are drawn by the app's QtPainter on the offscreen platform,
// so Qt's text layout sees every server text as the app shows it; without Qt they are drawn
// nowhere.
//
// Input: NUL-separated parts. A part of two bytes is a tap (x and y over the phone-sized
// screen); any other part is one message from OBS, delivered at the next frame, in which "@@"
// stands for 300 copies of "é" (so long names are in reach). Each frame moves the clock 0.1 s,
// so the strip polls about every third frame. Properties: no text reaches the painter with a
// direction control in it (none of the authored texts has one), every button title and every
// line of the status strip keeps to the shown length, and everything the session sends is JSON.
#include <boost/json/parse.hpp>

#include "FuzzSupport.h"
#include "diag/FakeNetwork.h"
#include "link/ServerText.h"
#include "link/diagnostics/DiagnosticsComponents.h"
#include "platform/NetworkInterfaces.h"
#include "ui/Text.h"
#include "ui/Utf8.h"

#ifdef TALLY_FUZZ_WITH_QT
#include <QGuiApplication>
#include <QImage>

#include "platform/qt/QtPainter.h"

// Fontconfig keeps what it allocates while it builds its caches; none of it is ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\n";
}
#endif

using namespace tally;

namespace {

bool HasDirectionControl(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size(); pos = utf8::Next(text, pos))
        if (utf8::SequenceLength(text, pos) &&
            server_text::IsDirectionControl(utf8::Decode(text, pos)))
            return true;
    return false;
}

// Checks every text it is given, then hands each call to the painter that draws.
class CheckingPainter : public Painter {
public:
    explicit CheckingPainter(Painter& inner) : inner_(inner) {}
    void Begin(Color background) override { inner_.Begin(background); }
    void BeginArea(Color background, const PaintRect& area) override {
        inner_.BeginArea(background, area);
    }
    void End() override { inner_.End(); }
    void FillRect(const PaintRect& r, Color c) override { inner_.FillRect(r, c); }
    void FillRoundedRect(const PaintRect& r, float radius, Color c) override {
        inner_.FillRoundedRect(r, radius, c);
    }
    void DrawText(const PaintRect& r, std::string_view text, const TextStyle& style,
                  Color c) override {
        if (HasDirectionControl(text)) fuzz::Fail("a direction control reached the painter");
        inner_.DrawText(r, text, style, c);
    }
    void DrawIcon(const PaintRect& r, uint32_t codepoint, float size, Color c) override {
        inner_.DrawIcon(r, codepoint, size, c);
    }
    void PushClip(const PaintRect& r) override { inner_.PushClip(r); }
    void PopClip() override { inner_.PopClip(); }
    Vec2 MeasureText(std::string_view text, const TextStyle& style, float maxWidth) override {
        return inner_.MeasureText(text, style, maxWidth);
    }

private:
    Painter& inner_;
};

#ifdef TALLY_FUZZ_WITH_QT
// Qt's own text layout and painting, offscreen, into a phone-sized image: one application
// for the whole run, as the app has.
struct QtDrawing {
    QtDrawing() : image(390, 844, QImage::Format_ARGB32_Premultiplied), painter(log) {
        painter.SetTarget(&image);
    }
    // The first use makes the application; the image and the painter's font cache then serve
    // every input (each paint starts from a cleared image).
    static QtDrawing& Get() {
        static int argc = 1;
        static char name[] = "fuzz_main_screen";
        static char* argv[] = {name, nullptr};
        static QGuiApplication* app = [] {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return new QGuiApplication(argc, argv);
        }();
        (void)app;
        static QtDrawing* drawing = new QtDrawing;
        return *drawing;
    }
    QImage image;
    MemoryLogSink sink{false};
    Log log{sink};
    QtPainter painter;
};
#endif

void CheckLength(const Text* text, std::size_t prefix) {
    if (text && utf8::CountCodePoints(text->GetText()) > prefix + server_text::kShownCodePoints)
        fuzz::Fail("a server text is shown longer than the shown length");
}

std::string Expand(std::string_view part) {
    std::string out;
    for (std::size_t at = 0; at < part.size(); ++at) {
        if (part.compare(at, 2, "@@") == 0) {
            for (int i = 0; i < 300; ++i) out += "\u00e9";
            ++at;
        } else {
            out += part[at];
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz::SplitAtNul(fuzz::AsText(data, size));

    fuzz::ScreenRig rig;
    // The settings reach the gateway sweep: a loopback gateway and pings that never leave.
    FixedNetworkInterfaces interfaces{{test::Interface("lo", true, false, {"127.0.0.1"})}};
    RegisterDiagnosticsComponents(
        rig.tp.registry,
        NetworkServices{&interfaces, test::ScriptedPingers(std::make_shared<test::PingScript>())});
#ifdef TALLY_FUZZ_WITH_QT
    CheckingPainter painter(QtDrawing::Get().painter);
#else
    fuzz::NullPainter drawing;
    CheckingPainter painter(drawing);
#endif
    rig.ui->SetPainter(&painter);
    rig.tp.preferences.SetInt("info_shown", 1);
    rig.tp.preferences.SetInt("SessionsCount", 1);
    rig.tp.preferences.SetString("server.ip", "127.0.0.1");
    rig.tp.preferences.SetString("server.port", "4444");
    if (!rig.screen->Load("screens/main.json")) fuzz::Fail("the main screen does not load");
    Element* main = rig.screen->FindByPath("/Main/ServerCommunication");
    auto* session = main ? main->GetComponent<ServerCommunication>() : nullptr;
    if (!session) fuzz::Fail("the main screen has no session");
    fuzz::NeverDial(*rig.screen, rig.tp.dispatcher);  // any other session of the screen
    test::FakeWsClient* fake = nullptr;
    session->SetClientFactory([&](const std::string& url) {
        auto client = std::make_unique<test::FakeWsClient>(rig.tp.dispatcher, url);
        fake = client.get();
        return client;
    });

    auto frame = [&] {
        rig.tp.clock.Advance(0.1);
        rig.loop->RunFrame();
    };
    auto tapAt = [&](const char* path) {
        rig.ui->LayoutNow();
        Element* e = rig.screen->FindByPath(path);
        if (!e) return;
        Rect r = e->WorldRect();
        rig.ui->QueueTap({r.x + r.width / 2, 844 - (r.y + r.height / 2)});
        frame();
    };
    for (int i = 0; i < 3; ++i) frame();
    tapAt("/Connect/Dialog/ConnectButton");
    if (!fake) fuzz::Fail("the connect button made no client");
    test::FakeWsClient* first = fake;
    first->Open();
    frame();

    for (auto part : parts) {
        if (part.size() == 2) {
            rig.ui->QueueTap({static_cast<float>(static_cast<uint8_t>(part[0])) * 390.f / 255.f,
                              static_cast<float>(static_cast<uint8_t>(part[1])) * 844.f / 255.f});
        } else if (fake == first && first->state == SocketState::Open) {
            first->Receive(Expand(part));
        }
        frame();
    }
    frame();
    frame();

    if (Element* grid = rig.screen->FindByPath("/Main/Safe/Grid/ButtonsPanel"))
        for (const auto& cell : grid->Children())
            if (Element* title = cell->Find("Title")) CheckLength(title->GetComponent<Text>(), 0);
    for (const char* line : {"/Main/Safe/Status/LiveText", "/Main/Safe/Status/RecText"})
        if (Element* e = rig.screen->FindByPath(line)) CheckLength(e->GetComponent<Text>(), 6);
    for (const auto& sent : first->sent) {
        boost::json::error_code ec;
        boost::json::parse(sent, ec);
        if (ec) fuzz::Fail("the session sent a message that is not JSON");
    }
    return 0;
}
