#pragma once
// MixerScreen: the audio mixer, a screen over the main screen opened from the status strip.
// While it is shown it lists OBS's audio inputs (MixerModel), one MixerRow each, built from
// `rowTemplate` under `rows`, top down, `rowHeight` apart; follows OBS's volume and mute events;
// and on 5.x subscribes to the level meters (InputVolumeMeters, about 20 a second) with a
// Reidentify, which it takes back when it is hidden, so the meters cost nothing the rest of the
// time. 4.x has no meters: the rows hide theirs. A connection that opens while the mixer is
// shown lists the inputs again. Volume changes go out at most 20 a second, the last one
// always: the screen flushes them at each late update (its one timer; see MixerModel).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "link/MixerModel.h"

namespace tally {

class ServerCommunication;
class MixerRow;
class Element;
struct Template;
class Text;

class MixerScreen : public Component {
    TALLY_COMPONENT(MixerScreen)
public:
    const MixerModel& Model() const { return model_; }
    const std::vector<MixerRow*>& Rows() const { return rows_; }
    void SetVolume(const std::string& inputName, float volumeMul);
    void SetMuted(const std::string& inputName, bool muted);

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    bool OnV5() const;
    void Begin();
    void BuildRows();
    void ShowRows();
    void SubscribeMeters(bool on);

    ServerCommunication* serverCommunication_ = nullptr;
    Element* rowsParent_ = nullptr;
    const Template* rowTemplate_ = nullptr;
    Text* emptyText_ = nullptr;
    float rowHeight_ = 60;
    MixerModel model_;
    std::vector<MixerRow*> rows_;
    Subscription received_;
    bool begun_ = false;
    std::uint64_t builtList_ = 0, shownState_ = 0, shownMeters_ = 0;
};

}  // namespace tally
