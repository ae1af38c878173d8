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

    fuzz::ScreenRig rig;
    rig.Load(json);
    rig.loop->RunFrame();
    for (size_t i = 1; i < parts.size(); ++i) {
        auto part = parts[i];
        if (part.size() == 2)
            rig.ui->QueueTap({static_cast<float>(static_cast<uint8_t>(part[0])) * 390.f / 255.f,
                              static_cast<float>(static_cast<uint8_t>(part[1])) * 844.f / 255.f});
        else
            rig.ui->QueueText(std::string(part));
        rig.loop->RunFrame();
    }
    rig.tp.clock.Advance(1.0);
    rig.loop->RunFrame();
    return 0;
}
