#include "screens/ConnectPopup.h"

#include <charconv>

#include "engine/Element.h"
#include "engine/Fields.h"
#include "link/ServerCommunication.h"
#include "platform/Platform.h"
#include "ui/InputField.h"

namespace tally {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

ConnectPopup::ConnectPopup() {
    RegisterAction("OnConnectClick", [this] { OnConnectClick(); });
}

void ConnectPopup::Configure(Fields& f) {
    SessionDialog::Configure(f);
    ipField_ = f.Ref<InputField>("ipField");
    portField_ = f.Ref<InputField>("portField");
    passwordField_ = f.Ref<InputField>("passwordField");
    passwordNote_ = f.ElementRef("passwordNote");
}

std::string ConnectPopup::SecretKey(std::string_view ip, std::string_view port) {
    return "obs.password/" + std::string(ip) + ":" + std::string(port);
}

void ConnectPopup::ShowPasswordNote() {
    ISecretStore* secrets = GetPlatform().secrets;
    if (passwordNote_)
        passwordNote_->SetActive(passwordField_ && (!secrets || !secrets->Remembers()));
}

void ConnectPopup::RememberPassword() {
    ISecretStore* secrets = GetPlatform().secrets;
    if (!pendingSecret_ || !secrets) return;
    auto [key, secret] = std::move(*pendingSecret_);
    pendingSecret_.reset();
    auto done = [this, alive = life_.Watch()](const SecretResult&) {
        if (alive) ShowPasswordNote();
    };
    if (secret.empty())
        secrets->Remove(key, done);
    else
        secrets->Write(key, secret, done);
}

void ConnectPopup::Start() {
    IPreferences& prefs = GetPlatform().preferences;
    if (ipField_) ipField_->SetText(prefs.GetString("server.ip", kDefaultIp));
    if (portField_) portField_->SetText(prefs.GetString("server.port", kDefaultPort));
    if (ServerCommunication* session = Communication()) {
        Follow(session->ConnectionOpened, &SessionDialog::Hide);
        Follow(session->ConnectionClosed, &SessionDialog::Show);
        Follow(session->ConnectionOpened, [this] { RememberPassword(); });
    }
    ShowPasswordNote();
    if (ISecretStore* secrets = GetPlatform().secrets; passwordField_ && secrets) {
        std::string key = SecretKey(prefs.GetString("server.ip", kDefaultIp),
                                    prefs.GetString("server.port", kDefaultPort));
        secrets->Read(key, [this, alive = life_.Watch()](const SecretResult& result) {
            if (!alive) return;
            if (result.secret && passwordField_->GetText().empty())
                passwordField_->SetText(*result.secret);
            ShowPasswordNote();
        });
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
    if (passwordField_) {
        const std::string& typed = passwordField_->GetText();
        session->password = typed.empty() ? std::nullopt : std::optional<std::string>(typed);
        pendingSecret_.emplace(SecretKey(ip, port), typed);
    }
    session->ConnectToServer();
}

}  // namespace tally
