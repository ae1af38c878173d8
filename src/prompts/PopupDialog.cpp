/*
 * Routes the "Close" action to the popups screen's own close, and does nothing when no screen is
 * set.
 */
#include "prompts/PopupDialog.h"

#include "engine/Fields.h"
#include "prompts/PopupsScreen.h"

namespace tally {

PopupDialog::PopupDialog() {
    RegisterAction("Close", [this] { Close(); });
}

void PopupDialog::Configure(Fields& fields) {
    screen_ = fields.Ref<PopupsScreen>("screen");
}

void PopupDialog::Close() {
    if (screen_) screen_->OnCloseDialog();
}

}  // namespace tally
