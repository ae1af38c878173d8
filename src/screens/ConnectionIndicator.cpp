/*
 * Polls the session every frame and writes the resulting color to the image, so it keeps no state
 * of its own.
 */
#include "screens/ConnectionIndicator.h"

#include "engine/Fields.h"
#include "link/ServerCommunication.h"
#include "ui/Image.h"

namespace tally {

void ConnectionIndicator::Configure(Fields& f) {
    serverCommunication_ = f.Ref<ServerCommunication>("serverCommunication");
    image_ = f.Ref<Image>("image");
}

void ConnectionIndicator::LateUpdate() {
    if (!image_) return;
    // A missing session reference counts as not connected.
    bool connected = serverCommunication_ && serverCommunication_->IsConnected();
    image_->SetColor(connected ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1});
}

}  // namespace tally
