// screenshot: renders a screen asset to PNG without a display. It loads the screen with a
// preference folder and asset folder of your choice, plays a script of taps, typing and keys
// with frames between them, and writes what the screen shows. Time is simulated: each frame
// advances the clock by 1/fps seconds, so fades and blinking carets come out the same on
// every run.
#include <QGuiApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ScreenshotScript.h"
#include "app/App.h"

namespace {

using tally::screenshot::Step;

constexpr const char* kUsage = R"(usage: screenshot [options] [steps]
Renders a screen to PNG (no display needed).
  --screen FILE      screen asset under the asset folder (default screens/main.json)
  --assets DIR       asset folder (default $TALLY_ASSETS or the build's assets)
  --prefs DIR        preference folder (default: a fresh empty one, removed afterwards)
  --size WxH         screen size in layout units (default 390x844)
  --scale S          pixels per layout unit of the PNG (default 2)
  --fps N            simulated frames per second (default 60)
  --out FILE         the PNG to write (default screenshot.png)
Steps, run in the order given, each followed by one frame:
  --tap X,Y  --down X,Y  --move X,Y  --up X,Y   pointer at layout units from the top-left
  --type TEXT        typed text (to the focused input field)
  --key NAME         a key pressed and released (Enter, Backspace, Left, ...)
  --frames N         N more frames
  --wait MS          frames in real time for MS milliseconds (a connection to a server)
  --show PATH  --hide PATH                      an element shown or hidden (e.g. /Settings)
  --tapon PATH       a tap on the middle of the element at PATH
  --call "PATH Type.Method [int]"               an asset-callable method of a component
  --script FILE      steps from a file, one per line ("tap 195,400", "frames 10", "# note")
)";

// Both numbers must parse and lie between 1 and 10000. On failure w or h may already hold a new
// value, so the caller has to give up rather than fall back on its defaults.
bool ParseSize(const std::string& s, int& w, int& h) {
    return std::sscanf(s.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 10000 &&
           h <= 10000;
}

// Returns the exit status, so main can report a bad command line with a single return. The value
// 64 keeps such errors apart from the 1 used when the run itself fails.
int Usage(const std::string& error) {
    std::fprintf(stderr, "screenshot: %s\n%s", error.c_str(), kUsage);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QGuiApplication is built, because Qt picks its platform plugin there.
    // It also replaces any value inherited from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    std::string screen(tally::App::kMainScreen);
    std::string assets, prefs, out = "screenshot.png";
    int width = 390, height = 844, fps = 60;
    double scale = 2;
    std::vector<Step> steps;

    // Steps collect in command-line order, while settings hold for the whole run wherever they
    // stand: in "--tap 10,20 --fps 30" the tap also runs at 30 fps.
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Apart from help, each option takes the next argument as its value, even one that starts
        // with dashes.
        if (i + 1 >= argc) return Usage(option + " needs a value");
        std::string value = argv[++i];
        std::string error;
        if (option == "--screen") {
            screen = value;
        } else if (option == "--assets") {
            assets = value;
        } else if (option == "--prefs") {
            prefs = value;
        } else if (option == "--out") {
            out = value;
        } else if (option == "--size") {
            if (!ParseSize(value, width, height)) return Usage("--size expects WxH, e.g. 390x844");
        } else if (option == "--scale") {
            scale = std::atof(value.c_str());
            // Text that is not a number becomes 0 in atof and is refused here. Written as a
            // negated test so that NaN fails too.
            if (!(scale > 0 && scale <= 8)) return Usage("--scale expects a number from 0 to 8");
        } else if (option == "--fps") {
            fps = std::atoi(value.c_str());
            if (fps <= 0 || fps > 1000) return Usage("--fps expects 1 to 1000");
        } else if (option == "--script") {
            std::ifstream in(value);
            if (!in) return Usage("cannot read the script " + value);
            std::stringstream text;
            text << in.rdbuf();
            auto parsed = tally::screenshot::ParseScript(text.str(), error);
            if (!parsed) return Usage(value + ": " + error);
            // The script's steps go in at this point of the sequence, so steps given before and
            // after --script keep their places around them.
            steps.insert(steps.end(), parsed->begin(), parsed->end());
        } else if (option.starts_with("--")) {
            auto step = tally::screenshot::ParseStep(option.substr(2), value, error);
            if (!step) return Usage(error);
            steps.push_back(*step);
        } else {
            return Usage("unknown argument '" + option + "'");
        }
    }

    QGuiApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tally"));
    // Declared before the app so that it is destroyed after it, and the preference folder exists
    // for as long as the app does.
    QTemporaryDir scratch;
    if (prefs.empty()) prefs = scratch.path().toStdString();

    // The app gets a pointer to this clock, so the clock must outlive it.
    tally::FakeClock clock;
    tally::AppOptions options;
    options.assetDir = assets;
    options.prefsDir = prefs;
    options.width = width;
    options.height = height;
    options.scale = scale;
    options.clock = &clock;
    tally::App app(options);
    if (!app.LoadScreen(screen)) {
        std::fprintf(stderr, "screenshot: cannot load %s\n", screen.c_str());
        return 1;
    }
    // The clock moves first, so the frame already sees the new time: 1/60 s later at 60 fps.
    auto frame = [&] {
        clock.Advance(1.0 / fps);
        app.RunFrame();
    };
    frame();
    for (const Step& step : steps) {
        auto& ui = app.Ui();
        using Kind = Step::Kind;
        using Type = tally::PointerEvent::Type;
        switch (step.kind) {
            case Kind::Tap:
                // Pointer, text and key steps only queue their input; the frame after the switch
                // follows with that input waiting.
                ui.QueueTap(step.position);
                break;
            case Kind::Down:
                ui.QueuePointer({Type::Down, step.position});
                break;
            case Kind::Move:
                ui.QueuePointer({Type::Move, step.position});
                break;
            case Kind::Up:
                ui.QueuePointer({Type::Up, step.position});
                break;
            case Kind::Type:
                ui.QueueText(step.text);
                break;
            case Kind::Key:
                ui.QueueKey(step.key, true);
                ui.QueueKey(step.key, false);
                break;
            case Kind::Frames:
                for (int i = 0; i < step.frames; ++i) frame();
                // Skips the frame after the switch, so "frames 10" runs exactly 10.
                continue;
            case Kind::Show:
            case Kind::Hide:
            case Kind::Call:
            case Kind::TapOn: {
                // Looked up when the step runs, not when it is parsed, so earlier steps have
                // already had their effect. An unknown path ends the run without a PNG.
                tally::Element* e = app.GetScreen().FindByPath(step.text);
                if (!e) {
                    std::fprintf(stderr, "screenshot: no element %s\n", step.text.c_str());
                    return 1;
                }
                if (step.kind == Kind::TapOn) {
                    // Brings the rectangle up to date with changes made since the last layout,
                    // before its middle is computed.
                    ui.LayoutNow();
                    const tally::Rect& r = e->WorldRect();
                    // WorldRect measures y from the bottom, pointer positions from the top, hence
                    // the flip. On a screen 844 high, an element with y 100 and height 40 is
                    // tapped at 844 - 100 - 20 = 724.
                    ui.QueueTap({r.x + r.width / 2, ui.ScreenSize().y - r.y - r.height / 2});
                    break;
                }
                if (step.kind != Kind::Call) {
                    e->SetActive(step.kind == Kind::Show);
                    break;
                }
                // Splits at the first dot: "InfoPopupDialog.ShowStep" gives "InfoPopupDialog" and
                // "ShowStep". With no dot, both parts are the whole text.
                std::string type = step.method.substr(0, step.method.find('.'));
                std::string name = step.method.substr(step.method.find('.') + 1);
                tally::Component* c = e->FindComponent(type);
                const tally::Action* action = c ? c->FindAction(name) : nullptr;
                if (!action) {
                    std::fprintf(stderr, "screenshot: %s has no %s\n", step.text.c_str(),
                                 step.method.c_str());
                    return 1;
                }
                (*action)(step.argument ? tally::ActionArg(*step.argument) : tally::ActionArg());
                break;
            }
            case Kind::Wait:
                // Here step.frames holds milliseconds: 500 at 60 fps gives 500 * 60 / 1000 + 1 =
                // 31 frames. The + 1 keeps a short wait, such as 5 ms, from rounding down to none.
                for (int i = 0; i < step.frames * fps / 1000 + 1; ++i) {
                    // Real sleep gives work outside the simulated clock, such as a server reply,
                    // time to arrive. At 60 fps it is 16666 microseconds a frame, close to the
                    // simulated step.
                    std::this_thread::sleep_for(std::chrono::microseconds(1000000 / fps));
                    frame();
                }
                continue;
        }
        frame();
    }
    // One more frame before saving, so even a run without steps has had two.
    frame();
    if (!app.SaveFrame(out)) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", out.c_str());
        return 1;
    }
    std::fprintf(stderr, "screenshot: wrote %s (%dx%d)\n", out.c_str(), app.Frame().width(),
                 app.Frame().height());
    return 0;
}
