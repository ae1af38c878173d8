#pragma once
// SampleNames: the names a button grid without OBS shows (the layout editor's microphones,
// desktop audio and scenes) in the current language: "<word> <number>", the word translated
// from its key. It sits beside a DummyServerCommunication and rewrites the names that record
// holds (only those: an absent name stays absent, the number of scenes stays), at the first
// frame and after every change of locale. Without a translation (no controller, or a key the
// locale lacks) the authored names stay.
//
// Screen fields: "mic" (default "button.mic.short"), "desktopAudio" (default
// "button.desktop.short"),
// "scene" (default "button.scene"): the keys of the words.
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"

namespace tally {

class DummyServerCommunication;

class SampleNames : public Component {
    TALLY_COMPONENT(SampleNames)
public:
    // Writes the names in the current language.
    void Apply();

    std::string micKey = "button.mic.short";
    std::string desktopAudioKey = "button.desktop.short";
    std::string sceneKey = "button.scene";

protected:
    void Configure(Fields& fields) override;
    void Start() override;
    void OnDestroy() override;

private:
    DummyServerCommunication* dummy_ = nullptr;
    // Ends with this component or with the localization controller, whichever goes first.
    Subscription localizationLoad_;
};

}  // namespace tally
