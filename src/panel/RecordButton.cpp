#include "panel/RecordButton.h"

#include "engine/Fields.h"
#include "languages/LC.h"
#include "link/IServerCommunication.h"
#include "link/ServerText.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace tally {

void RecordButton::Configure(Fields& fields) {
    CommandButton::Configure(fields);
    title = fields.Ref<Text>("title");
    icon = fields.Ref<Image>("icon");
}

void RecordButton::LateUpdate() {
    if (RefreshStats(stats)) UpdateAppearance();
}

void RecordButton::UpdateAppearance() {
    const bool on = stats.recording;
    if (on)
        SetTitle(title, server_text::ForDisplay(stats.rec_timecode.value_or("")));
    else
        SetTitle(title, LC::TR("button.start.recording"));
    Paint(title, on ? ColorId::Warning : ColorId::Disabled);
    Paint(icon, on ? ColorId::Warning : ColorId::Disabled);
}

void RecordButton::OnClick() {
    if (server)
        server->SendCommand(
            stats.recording ? OBSServerCommands::StopRecording : OBSServerCommands::StartRecording,
            std::string());
    CommandButton::OnClick();
}

}  // namespace tally
