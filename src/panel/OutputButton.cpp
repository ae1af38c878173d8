/*
 * Shows and toggles one output through the member pointers in `output_`, which select the fields
 * of `stats` to read. Each late update refreshes `stats` and repaints, and a tap picks start or
 * stop from that same copy.
 */
#include "panel/OutputButton.h"

#include "engine/Fields.h"
#include "languages/LC.h"
#include "link/IServerCommunication.h"
#include "link/ServerText.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace tally {

void OutputButton::Configure(Fields& fields) {
    CommandButton::Configure(fields);
    title = fields.Ref<Text>("title");
    icon = fields.Ref<Image>("icon");
}

void OutputButton::LateUpdate() {
    if (RefreshStats(stats)) UpdateAppearance();
}

void OutputButton::UpdateAppearance() {
    const bool on = stats.*output_.running;
    // A running output with no timecode yet gets an empty title.
    if (on)
        SetTitle(title, server_text::ForDisplay((stats.*output_.timecode).value_or("")));
    else
        SetTitle(title, LC::TR(output_.startTextKey));
    Paint(title, on ? ColorId::Warning : ColorId::Disabled);
    Paint(icon, on ? ColorId::Warning : ColorId::Disabled);
}

void OutputButton::OnClick() {
    if (server)
        server->SendCommand(stats.*output_.running ? output_.stop : output_.start, std::string());
    // The tap is reported to the panel even when there was no server to command.
    CommandButton::OnClick();
}

}  // namespace tally
