/*
 * Runs the connection form: it fills address, port and password from preferences, the secret store
 * or a link, and hands them to the session on connect. Awake() fills the fields, Start() follows
 * the session's open and close events, and LateUpdate() keeps the reconnect notice current. A
 * password waits in pendingSecret_ until ConnectionOpened, so the store is not changed before a
 * connection opens. While code sets the address, applyingLink_ keeps OnAddressTyped() from taking
 * it for typing. Store callbacks watch life_ and leave the popup alone once it is gone.
 */
#include "screens/ConnectPopup.h"

#include <charconv>

#include "engine/Element.h"
#include "engine/Fields.h"
#include "languages/LC.h"
#include "link/ConnectLink.h"
#include "link/ServerCommunication.h"
#include "platform/Platform.h"
#include "screens/SavedConnections.h"
#include "ui/InputField.h"
#include "ui/Text.h"

namespace tally {

namespace {

// Accepts space and codes 9 to 13, tab through carriage return, without the locale dependence of
// std::isspace.
bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

ConnectPopup::ConnectPopup() {
    RegisterAction("OnConnectClick", [this] { OnConnectClick(); });
    RegisterAction("CancelReconnect", [this] { CancelReconnect(); });
    RegisterAction("EditPassword", [this] { EditPassword(); });
}

void ConnectPopup::EditPassword() {
    Show();
    if (passwordField_) passwordField_->Focus();
}

void ConnectPopup::Configure(Fields& f) {
    SessionDialog::Configure(f);
    ipField_ = f.Ref<InputField>("ipField");
    portField_ = f.Ref<InputField>("portField");
    passwordField_ = f.Ref<InputField>("passwordField");
    passwordNote_ = f.ElementRef("passwordNote");
    notice_ = f.ElementRef("notice");
    hint_ = f.ElementRef("hint");
    cancelReconnect_ = f.ElementRef("cancelReconnect");
}

void ConnectPopup::CancelReconnect() {
    if (ServerCommunication* session = Communication()) session->CancelReconnect();
    // Called at once, so the notice and cancel control need not wait for a late update.
    ShowReconnect();
}

void ConnectPopup::LateUpdate() {
    ServerCommunication* session = Communication();
    bool reconnecting = session && session->IsReconnecting();
    // The last two conditions give one more pass after reconnecting ends, in which ShowReconnect()
    // clears the countdown and hides the cancel control.
    if (reconnecting || shownCountdown_ || (cancelReconnect_ && cancelReconnect_->ActiveSelf()))
        ShowReconnect();
    // The countdown moves once a second: wake for its next whole second.
    if (auto left = reconnecting ? session->ReconnectInSeconds() : std::nullopt;
        left && *left > 0) {
        // Due at 100.0 with 5 seconds left, the wake is set for 96.0, when 4 remain. Without a due
        // time, the wake falls at or before now.
        double now = GetPlatform().clock.RealtimeSinceStartup();
        double due = session->ReconnectDueAt().value_or(now);
        GetDispatcher().WakeAt(due - (*left - 1));
    }
}

// Reduces the session's state to one optional: empty when not reconnecting, otherwise the seconds
// left or -1. Comparing it with shownCountdown_ rewrites the text only on a change, and keeps an
// idle call from clearing a notice that ApplyLink() put up.
void ConnectPopup::ShowReconnect() {
    ServerCommunication* session = Communication();
    bool reconnecting = session && session->IsReconnecting();
    std::optional<int> left = reconnecting ? session->ReconnectInSeconds() : std::nullopt;
    // -1: trying now.
    std::optional<int> shown = reconnecting ? std::optional<int>(left.value_or(-1)) : std::nullopt;
    // Done before the early return, so the control is corrected even when the countdown has not
    // changed.
    if (cancelReconnect_ && cancelReconnect_->ActiveSelf() != reconnecting)
        cancelReconnect_->SetActive(reconnecting);
    if (shown == shownCountdown_) return;
    shownCountdown_ = shown;
    if (!shown) {
        ShowNotice("");
        return;
    }
    std::string text = *shown < 0 ? LC::TR("connect.reconnecting.now")
                                  : LC::TR("connect.reconnecting.in") + " " +
                                        std::to_string(*shown) + " " + LC::TR("unit.seconds");
    if (notice_) {
        if (auto* line = notice_->GetComponent<Text>()) line->SetText(text);
        notice_->SetActive(true);
    }
    if (hint_) hint_->SetActive(false);
}

// An empty key hides the notice and brings the hint back; any other key does the reverse. Without
// a notice element the hint is left as it is.
void ConnectPopup::ShowNotice(std::string_view key) {
    if (!notice_) return;
    if (auto* text = notice_->GetComponent<Text>()) text->SetText(LC::TR(key));
    notice_->SetActive(!key.empty());
    if (hint_) hint_->SetActive(key.empty());
}

void ConnectPopup::OnAddressTyped(const std::string& text) {
    if (applyingLink_) return;
    // A link pasted into a field that held an address lands after it.
    size_t at = ConnectLink::FindLink(text);
    if (at == std::string::npos) {
        // Remembers the last text without a link, which ApplyLink() puts back if a link is
        // refused.
        lastAddress_ = text;
        return;
    }
    // With 8 characters of address before the link, parsing starts at index 8.
    ApplyLink(std::string_view(text).substr(at));
}

void ConnectPopup::ApplyLink(std::string_view text) {
    auto parsed = ConnectLink::Parse(text);
    applyingLink_ = true;
    if (const auto* why = std::get_if<std::string>(&parsed)) {
        // The link itself may hold a password: only the reason is logged.
        GetLog().Warning("The obsws:// link was not used: " + *why);
        // Only the address is restored, since a refused link has not touched the port or password.
        if (ipField_) ipField_->SetText(lastAddress_);
        ShowNotice("connect.link.invalid");
    } else {
        const ConnectLink& link = std::get<ConnectLink>(parsed);
        if (ipField_) ipField_->SetText(link.host);
        if (portField_) portField_->SetText(link.port);
        // A link without a password empties the field, so the earlier text does not carry over.
        if (passwordField_) passwordField_->SetText(link.password.value_or(""));
        lastAddress_ = link.host;
        ShowNotice("");
    }
    applyingLink_ = false;
}

void ConnectPopup::Fill(const std::string& ip, const std::string& port) {
    applyingLink_ = true;
    if (ipField_) ipField_->SetText(ip);
    applyingLink_ = false;
    // OnAddressTyped() was held off above, so the new address is recorded by hand.
    lastAddress_ = ip;
    if (portField_) portField_->SetText(port);
    ShowNotice("");
    if (!passwordField_) return;
    // Cleared before the read, because the callback fills only an empty field and so keeps
    // anything typed meanwhile.
    passwordField_->SetText("");
    if (ISecretStore* secrets = GetPlatform().secrets) {
        secrets->Read(SecretKey(ip, port),
                      [this, alive = life_.Watch()](const SecretResult& result) {
                          if (alive && result.secret && passwordField_->GetText().empty())
                              passwordField_->SetText(*result.secret);
                      });
    }
}

// Puts the port that answered over the entered one, in the preferences and the field, so the next
// connect starts from it.
void ConnectPopup::KeepPortThatAnswered() {
    ServerCommunication* session = Communication();
    if (!session || !session->AnsweredOnOtherPort()) return;
    std::string port = std::to_string(*session->AnsweredOnOtherPort());
    GetPlatform().preferences.SetString("server.port", port);
    if (portField_) portField_->SetText(port);
}

// Host "studio" and port "4455" give "obs.password/studio:4455". The strings go in untrimmed, so
// reading and writing must use the same text.
std::string ConnectPopup::SecretKey(std::string_view ip, std::string_view port) {
    return "obs.password/" + std::string(ip) + ":" + std::string(port);
}

// The note appears only if there is a password field and the store is absent or reports that it
// does not remember.
void ConnectPopup::ShowPasswordNote() {
    ISecretStore* secrets = GetPlatform().secrets;
    if (passwordNote_)
        passwordNote_->SetActive(passwordField_ && (!secrets || !secrets->Remembers()));
}

void ConnectPopup::RememberPassword() {
    ISecretStore* secrets = GetPlatform().secrets;
    if (!pendingSecret_ || !secrets) return;
    // Taken out and reset before the store is called, so a later ConnectionOpened does not write
    // it again.
    auto [key, secret] = std::move(*pendingSecret_);
    pendingSecret_.reset();
    auto done = [this, alive = life_.Watch()](const SecretResult&) {
        if (alive) ShowPasswordNote();
    };
    // An empty secret stands for a cleared field and removes the entry.
    if (secret.empty())
        secrets->Remove(key, done);
    else
        secrets->Write(key, secret, done);
}

// The creation step runs as the dialog becomes active, before any tap can reach it; its start
// step would run only after the input of the frame in which it can first be hit (a tap there
// would store "" over the saved address and port).
void ConnectPopup::Awake() {
    IPreferences& prefs = GetPlatform().preferences;
    if (ipField_) ipField_->SetText(prefs.GetString("server.ip", kDefaultIp));
    if (portField_) portField_->SetText(prefs.GetString("server.port", kDefaultPort));
    // Subscribed after the saved address is in place, so loading it does not count as typing.
    if (ipField_) {
        lastAddress_ = ipField_->GetText();
        addressTyped_ = Subscription(ipField_->OnValueChanged,
                                     [this](const std::string& text) { OnAddressTyped(text); });
    }
    // Applied after the saved values, so that a launch link replaces them in the fields.
    if (const auto& link = GetPlatform().launchLink; link && ConnectLink::LooksLikeLink(*link))
        ApplyLink(*link);
    ShowPasswordNote();
    if (ISecretStore* secrets = GetPlatform().secrets; passwordField_ && secrets) {
        std::string key = SecretKey(prefs.GetString("server.ip", kDefaultIp),
                                    prefs.GetString("server.port", kDefaultPort));
        // Raised before the call, so a store that answers within Read() still leaves it false.
        readingSecret_ = true;
        secrets->Read(key, [this, alive = life_.Watch()](const SecretResult& result) {
            if (!alive) return;
            readingSecret_ = false;
            // A password already in the field, typed or from a launch link, wins over the stored
            // one.
            if (result.secret && passwordField_->GetText().empty())
                passwordField_->SetText(*result.secret);
            ShowPasswordNote();
        });
    }
}

void ConnectPopup::Start() {
    if (ServerCommunication* session = Communication()) {
        Follow(session->ConnectionOpened, &SessionDialog::Hide);
        Follow(session->ConnectionClosed, &SessionDialog::Show);
        // Subscribed ahead of the SavedConnections step, which reads the port back from the
        // preferences this one may update.
        Follow(session->ConnectionOpened, [this] { KeepPortThatAnswered(); });
        Follow(session->ConnectionOpened, [this] {
            IPreferences& prefs = GetPlatform().preferences;
            SavedConnections::Remember(prefs, prefs.GetString("server.ip"),
                                       prefs.GetString("server.port"));
        });
        Follow(session->ConnectionOpened, [this] { RememberPassword(); });
    }
}

// Reads a signed 32-bit number with optional whitespace around it, and returns 0 for anything
// else: " +4455 " gives 4455, "44a" gives 0. The range of valid ports is not checked here.
int32_t ConnectPopup::ParsePort(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // std::from_chars takes a minus sign itself, so without this test "--5" would come out as 5.
    if (text.empty() || text.front() == '+' || text.front() == '-') return 0;
    // 64 bits wide, because the digits of -2147483648 exceed the 32-bit range until the sign is
    // applied.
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
    // Stored before the session is checked, so the entries are kept even if no connection follows;
    // the ConnectionOpened steps read them back.
    prefs.SetString("server.ip", ip);
    prefs.SetString("server.port", port);
    ServerCommunication* session = Communication();
    if (!session) return;
    session->hostIP = ip;
    session->port = ParsePort(port);
    ShowNotice("");
    if (passwordField_) {
        const std::string& typed = passwordField_->GetText();
        // An empty field is passed on as no password, not as an empty one.
        session->password = typed.empty() ? std::nullopt : std::optional<std::string>(typed);
        // An empty field while the keychain has not answered yet is not "no password": it
        // must not erase the remembered one.
        if (!typed.empty() || !readingSecret_) pendingSecret_.emplace(SecretKey(ip, port), typed);
    }
    // Comes last, since the session's fields and pendingSecret_ must be set before a connection
    // can open.
    session->ConnectToServer();
}

}  // namespace tally
