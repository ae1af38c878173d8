#include "screens/ConnectPopup.h"

#include <charconv>

#include "engine/Fields.h"
#include "link/ServerCommunication.h"
#include "platform/Platform.h"
#include "ui/InputField.h"

namespace tally {

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

ConnectPopup::ConnectPopup() { RegisterAction("OnConnectClick", [this] { OnConnectClick(); }); }

void ConnectPopup::Configure(Fields& f) {
    SessionDialog::Configure(f);
    ipField_ = f.Ref<InputField>("ipField");
    portField_ = f.Ref<InputField>("portField");
}

void ConnectPopup::Start() {
    IPreferences& prefs = GetPlatform().preferences;
    if (ipField_) ipField_->SetText(prefs.GetString("server.ip", kDefaultIp));
    if (portField_) portField_->SetText(prefs.GetString("server.port", kDefaultPort));
    if (ServerCommunication* session = Communication()) {
        Follow(session->ConnectionOpened, &SessionDialog::Hide);
        Follow(session->ConnectionClosed, &SessionDialog::Show);
    }
}

int32_t ConnectPopup::ParsePort(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() == '+' || text.front() == '-') return 0;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return 0;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

void ConnectPopup::OnConnectClick() {
    GetLog().Info("OnConnectClick");
    std::string ip = ipField_ ? ipField_->GetText() : std::string();
    std::string port = portField_ ? portField_->GetText() : std::string();
    IPreferences& prefs = GetPlatform().preferences;
    prefs.SetString("server.ip", ip);
    prefs.SetString("server.port", port);
    ServerCommunication* session = Communication();
    if (!session) return;
    session->hostIP = ip;
    session->port = ParsePort(port);
    session->ConnectToServer();
}

}  // namespace tally
