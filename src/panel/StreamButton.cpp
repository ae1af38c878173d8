#include "panel/StreamButton.h"

#include "engine/Fields.h"
#include "languages/LC.h"
#include "link/IServerCommunication.h"
#include "link/ServerText.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace tally {

void StreamButton::Configure(Fields& fields) {
    CommandButton::Configure(fields);
    title = fields.Ref<Text>("title");
    icon = fields.Ref<Image>("icon");
}

void StreamButton::LateUpdate() {
    if (RefreshStats(stats)) UpdateAppearance();
}

void StreamButton::UpdateAppearance() {
    const bool on = stats.streaming;
    if (on)
        SetTitle(title, server_text::ForDisplay(stats.stream_timecode.value_or("")));
    else
        SetTitle(title, LC::TR("button.start.streaming"));
    Paint(title, on ? ColorId::Warning : ColorId::Disabled);
    Paint(icon, on ? ColorId::Warning : ColorId::Disabled);
}

void StreamButton::OnClick() {
    if (server)
        server->SendCommand(
            stats.streaming ? OBSServerCommands::StopStreaming : OBSServerCommands::StartStreaming,
            std::string());
    CommandButton::OnClick();
}

}  // namespace tally
