/*
 * Rewrites the sample names held in the stats of a DummyServerCommunication on the same element.
 * Start finds that component, subscribes Apply to locale loads and runs it once. Each run builds
 * the names afresh from word and number, so repeated runs do not pile up text.
 */
#include "panel/SampleNames.h"

#include <memory>

#include "engine/Element.h"
#include "engine/Fields.h"
#include "languages/LC.h"
#include "languages/LocalizationController.h"
#include "link/DummyServerCommunication.h"

namespace tally {

namespace {

// Leaves the name alone when either it or the word is absent. The word "Mic" with n = 2 gives "Mic
// 2".
void Rename(std::optional<std::string>& name, const std::optional<std::string>& word, int n) {
    if (name && word) name = *word + " " + std::to_string(n);
}

}  // namespace

void SampleNames::Configure(Fields& fields) {
    micKey = fields.String("mic", micKey);
    desktopAudioKey = fields.String("desktopAudio", desktopAudioKey);
    sceneKey = fields.String("scene", sceneKey);
}

void SampleNames::Start() {
    dummy_ = GetElement().GetComponent<DummyServerCommunication>();
    // At the first frame: the controller has loaded its locale by then.
    if (LocalizationController* controller = LocalizationController::instance())
        localizationLoad_ = Subscription(controller->OnLocalizationLoad, [this] { Apply(); });
    Apply();
}

void SampleNames::OnDestroy() {
    // The callback captures this, so it must not outlive the component.
    localizationLoad_.Reset();
}

void SampleNames::Apply() {
    if (!dummy_) return;
    OBSStats& stats = dummy_->stats;
    const std::optional<std::string> mic = LC::Translated(micKey);
    Rename(stats.mic1, mic, 1);
    Rename(stats.mic2, mic, 2);
    Rename(stats.mic3, mic, 3);
    const std::optional<std::string> desktop = LC::Translated(desktopAudioKey);
    Rename(stats.desktopAudio1, desktop, 1);
    Rename(stats.desktopAudio2, desktop, 2);
    const std::optional<std::string> scene = LC::Translated(sceneKey);
    if (stats.scenes && scene) {
        // The list sits behind a shared pointer: a copy is edited and swapped in, so other holders
        // of the old list see no change.
        auto scenes = std::make_shared<SceneList>(*stats.scenes);
        for (std::size_t i = 0; i < scenes->size(); ++i)
            Rename((*scenes)[i], scene, static_cast<int>(i + 1));
        stats.scenes = std::move(scenes);
    }
}

}  // namespace tally
