#pragma once
// ConnectPopup: the connect dialog. When it first becomes active (its creation step, before
// any tap can reach it) it fills the address and port fields from the preference store
// ("server.ip", default "192.168.0.1"; "server.port", default "4444") and follows the session:
// hidden on ConnectionOpened, shown on ConnectionClosed (a failed attempt leaves it in place under
// the error dialog). OnConnectClick stores both texts exactly as typed, hands them to the session
// and starts an attempt; every tap starts one. The optional password field: never in the preference
// store or the log. Its text goes to the session (empty: no password, the plain exchange); the
// platform's keychain fills it at start for the remembered address and keeps it once a connection
// with it opened. Without a keychain the optional `passwordNote` element is shown: the password
// lives for this run only.
// An obsws:// link pasted into the address field (or given to the app at start) fills the
// address, port and password fields at once; a malformed one changes nothing and shows the
// optional `notice` line instead. When OBS answered on the other usual port, that port is
// stored and shown in the port field. While the session reconnects by itself, the notice
// counts down to the next try ("Reconnecting in 4 s") and the `cancelReconnect` button shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Event.h"
#include "engine/Lifetime.h"
#include "screens/SessionDialog.h"

namespace tally {

class InputField;

class ConnectPopup : public SessionDialog {
    TALLY_COMPONENT(ConnectPopup)
public:
    static constexpr std::string_view kDefaultIp = "192.168.0.1";
    static constexpr std::string_view kDefaultPort = "4444";

    ConnectPopup();
    void OnConnectClick();
    // Fills the address and port fields (a saved connection was picked) and the password field
    // from the keychain, or empties it.
    void Fill(const std::string& ip, const std::string& port);
    static std::string SecretKey(std::string_view ip, std::string_view port);
    void CancelReconnect();
    // Shows the dialog with the password field focused (the error dialog's way back when OBS
    // refused the password or asks for one).
    void EditPassword();

    // A decimal 32-bit integer with white space around it and an optional sign; 0 for a text
    // that is not such a number or lies outside the 32-bit range.
    static int32_t ParsePort(std::string_view text);

protected:
    void Configure(Fields& fields) override;
    void Awake() override;
    void Start() override;

private:
    void OnAddressTyped(const std::string& text);
    void ApplyLink(std::string_view text);
    void ShowNotice(std::string_view key);
    void KeepPortThatAnswered();
    void ShowReconnect();
    void LateUpdate() override;
    void ShowPasswordNote();
    void RememberPassword();

    InputField* ipField_ = nullptr;
    InputField* portField_ = nullptr;
    InputField* passwordField_ = nullptr;
    Element* passwordNote_ = nullptr;
    Element* notice_ = nullptr;
    Element* hint_ = nullptr;  // hidden while the notice takes its place
    Element* cancelReconnect_ = nullptr;
    std::optional<int> shownCountdown_;  // the countdown the notice shows, if any
    Subscription addressTyped_;
    std::string lastAddress_;  // the address field's text before a link was pasted
    bool applyingLink_ = false;
    // What to keep in the keychain once the attempt it was typed for opens.
    std::optional<std::pair<std::string, std::string>> pendingSecret_;
    bool readingSecret_ = false;  // the keychain has not answered the read at start yet
    // Keychain answers may come after this dialog is gone.
    Lifetime life_;
};

}  // namespace tally
