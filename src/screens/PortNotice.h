#pragma once
// PortNotice: a line under the status strip saying "OBS answered on 4455" while a connection
// is open that OBS answered on the other usual port rather than the one given; hidden
// otherwise. Screen fields: "serverCommunication", "line" (the element with the Text, shown
// and hidden).
#include "engine/Component.h"
#include "engine/Event.h"

namespace tally {

class ServerCommunication;

class PortNotice : public Component {
    TALLY_COMPONENT(PortNotice)
protected:
    void Configure(Fields& fields) override;
    void Start() override;

private:
    void Update();

    ServerCommunication* session_ = nullptr;
    Element* line_ = nullptr;
    Subscription opened_;
    Subscription closed_;
};

}  // namespace tally
