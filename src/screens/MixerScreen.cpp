#include "screens/MixerScreen.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "engine/Screen.h"
#include "link/ObsProtocolClient.h"
#include "link/ServerCommunication.h"
#include "platform/Platform.h"
#include "screens/MixerRow.h"
#include "ui/Text.h"

namespace tally {

namespace {
constexpr std::int64_t kInputsCategory = 1 << 3;  // volume and mute events
}

void MixerScreen::Configure(Fields& f) {
    serverCommunication_ = f.Ref<ServerCommunication>("serverCommunication");
    rowsParent_ = f.ElementRef("rows");
    rowTemplate_ = f.TemplateRef("rowTemplate");
    emptyText_ = f.Ref<Text>("emptyText");
    rowHeight_ = f.Float("rowHeight", rowHeight_);
    if (serverCommunication_)
        model_.SetSend([this](std::string request) {
            // A request the model makes while the session is down is dropped here, not queued.
            if (serverCommunication_->IsConnected())
                serverCommunication_->SendRequest(std::move(request));
        });
}

bool MixerScreen::OnV5() const {
    auto* line = serverCommunication_
                     ? dynamic_cast<ObsProtocolClient*>(serverCommunication_->client())
                     : nullptr;
    // A missing session, or a client of another type, makes the cast result null and counts as not
    // 5.x.
    return line && line->Protocol() == ObsProtocol::V5;
}

void MixerScreen::OnEnable() {
    if (!serverCommunication_) return;
    received_ =
        Subscription(serverCommunication_->ObjectReceived, [this](const boost::json::object& m) {
            model_.Read(m, GetPlatform().clock.RealtimeSinceStartup());
        });
    begun_ = false;
    builtList_ = shownState_ = shownMeters_ = ~std::uint64_t{0};
    if (serverCommunication_->IsConnected()) Begin();
}

void MixerScreen::Begin() {
    begun_ = true;
    model_.Begin(OnV5());
    SubscribeMeters(true);
}

void MixerScreen::SubscribeMeters(bool on) {
    auto* line = serverCommunication_
                     ? dynamic_cast<ObsProtocolClient*>(serverCommunication_->client())
                     : nullptr;
    // Passing 0 takes the extra subscriptions back, which is how OnDisable ends the meter events.
    if (line)
        line->SetExtraEventSubscriptions(
            on ? kInputsCategory | ObsProtocolClient::kInputVolumeMeters : 0);
}

void MixerScreen::LateUpdate() {
    if (!serverCommunication_) return;
    const bool connected = serverCommunication_->IsConnected();
    // Clearing the mark while disconnected is what lets the next connection run Begin again.
    if (!connected) begun_ = false;
    if (connected && !begun_) Begin();
    model_.Flush(GetPlatform().clock.RealtimeSinceStartup());
    // A volume held back by the rate limit goes out when its time comes, frame or no frame.
    if (auto next = model_.NextSendTime()) GetDispatcher().WakeAt(*next);
    // Building comes first: it resets the two shown marks, so ShowRows fills the new rows in the
    // same pass.
    if (builtList_ != model_.ListRevision()) BuildRows();
    if (shownState_ != model_.StateRevision() || shownMeters_ != model_.MeterRevision()) ShowRows();
}

void MixerScreen::BuildRows() {
    builtList_ = model_.ListRevision();
    for (MixerRow* row : rows_)
        if (!row->GetElement().IsDestroyed()) GetScreen().Destroy(row->GetElement());
    rows_.clear();
    if (emptyText_) emptyText_->GetElement().SetActive(model_.Inputs().empty());
    if (!rowsParent_ || !rowTemplate_) return;
    float top = 0;
    for (const auto& input : model_.Inputs()) {
        // Rows that do not fit are left out rather than drawn over each other.
        if (top + rowHeight_ > rowsParent_->WorldRect().height && !rows_.empty() &&
            rowsParent_->WorldRect().height > 0)
            break;
        Element* e = GetScreen().Instantiate(*rowTemplate_, *rowsParent_);
        MixerRow* row = e ? e->GetComponent<MixerRow>() : nullptr;
        if (!row) continue;
        // Anchored to the parent's top edge at full width, with offsets going negative downwards:
        // the second 60-high row spans -120 to -60.
        RectTransform t;
        t.anchorMin = {0, 1};
        t.anchorMax = {1, 1};
        t.offsetMin = {0, -top - rowHeight_};
        t.offsetMax = {0, -top};
        e->SetTransform(t);
        row->Init(*this, input.name);
        rows_.push_back(row);
        top += rowHeight_;
    }
    // New rows know only their name, so both marks are reset to force a full Show.
    shownState_ = shownMeters_ = ~std::uint64_t{0};
}

void MixerScreen::ShowRows() {
    // Has to be compared before the next line overwrites the mark.
    const bool state = shownState_ != model_.StateRevision();
    shownState_ = model_.StateRevision();
    shownMeters_ = model_.MeterRevision();
    const bool meters = OnV5();
    const auto& inputs = model_.Inputs();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Rows are built in the model's order: look the input up only when that changed.
        const MixerModel::Input* input =
            i < inputs.size() && inputs[i].name == rows_[i]->InputName()
                ? &inputs[i]
                : model_.Find(rows_[i]->InputName());
        if (!input) continue;
        // Show sets the levels as well, so meter updates alone can take the cheaper ShowLevels.
        if (state)
            rows_[i]->Show(*input, meters);
        else
            rows_[i]->ShowLevels(*input, meters);
    }
}

void MixerScreen::SetVolume(const std::string& inputName, float volumeMul) {
    model_.SetVolume(inputName, volumeMul, GetPlatform().clock.RealtimeSinceStartup());
}

void MixerScreen::SetMuted(const std::string& inputName, bool muted) {
    model_.SetMuted(inputName, muted);
}

void MixerScreen::OnDisable() {
    received_.Reset();
    SubscribeMeters(false);
    for (MixerRow* row : rows_)
        if (!row->GetElement().IsDestroyed()) GetScreen().Destroy(row->GetElement());
    rows_.clear();
    begun_ = false;
}

}  // namespace tally
