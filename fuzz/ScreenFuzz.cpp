// A screen asset with every component registered: the first NUL-separated part is the screen,
// each later part is a tap (two bytes: x and y over the phone-sized screen) or typed text.
// The screen loads, runs, lays out, paints and takes the taps without crashing.
#include <boost/json/parse.hpp>

#include "FuzzSupport.h"

using namespace tally;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parts = fuzz::SplitAtNul(fuzz::AsText(data, size));
    boost::json::error_code ec;
    boost::json::value json = boost::json::parse(parts[0], ec);
    if (ec) return 0;

    fuzz::ResetClassState();
    test::TestPlatform tp;
    RecordingAnalyticsService analytics;
    fuzz::RegisterEverything(tp.registry, &analytics);
    auto screen = tp.MakeScreen();
    fuzz::NullPainter painter;
    UiSystem ui(*screen, tp.keyboard);
    ui.SetPainter(&painter);
    ui.SetScreenSize({390, 844});
    FrameLoop loop(*screen, tp.dispatcher, tp.preferences);
    loop.AddStage(ui);
    screen->LoadJson(json, "fuzz.json");
    fuzz::NeverDial(*screen, tp.dispatcher);
    loop.RunFrame();
    for (size_t i = 1; i < parts.size(); ++i) {
        auto part = parts[i];
        if (part.size() == 2)
            ui.QueueTap({static_cast<float>(static_cast<uint8_t>(part[0])) * 390.f / 255.f,
                         static_cast<float>(static_cast<uint8_t>(part[1])) * 844.f / 255.f});
        else
            ui.QueueText(std::string(part));
        loop.RunFrame();
    }
    tp.clock.Advance(1.0);
    loop.RunFrame();
    screen.reset();
    return 0;
}
