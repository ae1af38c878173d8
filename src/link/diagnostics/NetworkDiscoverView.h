#pragma once
// NetworkDiscoverView: the diagnostics screen's face of the gateway sweep. A tap on its start
// button runs NetworkDiscover::Discover(); while the sweep runs the button is not interactable.
// It shows the progress ("n/254" by default) and the last lines the sweep logged.
// Asset fields: "discover" (NetworkDiscover), "startButton" (Button), "progressText" (Text),
// "linesText" (Text), "visibleLines" (how many of the last lines to show, default 12),
// "progressFormat" ("{0}" the address number, "{1}" the total; default "{0}/{1}").
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace tally {

class NetworkDiscover;
class Button;
class Text;

class NetworkDiscoverView : public Component {
    TALLY_COMPONENT(NetworkDiscoverView)
public:
    NetworkDiscover* discover = nullptr;
    Button* startButton = nullptr;
    Text* progressText = nullptr;
    Text* linesText = nullptr;
    int visibleLines = 12;
    std::string progressFormat = "{0}/{1}";

    std::string ProgressLine() const;
    std::string VisibleLinesText() const;

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Refresh();
    Subscription click_;
};

}  // namespace tally
