#pragma once
// ConnectionIndicator: an image that is pure green while the session is connected and pure
// red otherwise, checked every frame (fixed colors, not theme colors).
#include "engine/Component.h"

namespace tally {

class ServerCommunication;
class Image;

class ConnectionIndicator : public Component {
    TALLY_COMPONENT(ConnectionIndicator)
protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;

private:
    ServerCommunication* serverCommunication_ = nullptr;
    Image* image_ = nullptr;
};

}  // namespace tally
