#pragma once
// ConnectPopup: the connect dialog. At its first start it fills the address and port fields
// from the preference store ("server.ip", default "192.168.0.1"; "server.port", default
// "4444") and follows the session: hidden on ConnectionOpened, shown on ConnectionClosed (a
// failed attempt leaves it in place under the error dialog). OnConnectClick stores both texts
// exactly as typed, hands them to the session and starts an attempt; every tap starts one.
// The optional password field: never in the preference store or the log. Its text goes to the
// session (empty: no password, the plain exchange); the platform's keychain fills it at start
// for the remembered address and keeps it once a connection with it opened. Without a keychain
// the optional `passwordNote` element is shown: the password lives for this run only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

    // A decimal 32-bit integer with white space around it and an optional sign; 0 for a text
    // that is not such a number or lies outside the 32-bit range.
    static int32_t ParsePort(std::string_view text);

protected:
    void Configure(Fields& fields) override;
    void Start() override;

private:
    static std::string SecretKey(std::string_view ip, std::string_view port);
    void ShowPasswordNote();
    void RememberPassword();

    InputField* ipField_ = nullptr;
    InputField* portField_ = nullptr;
    InputField* passwordField_ = nullptr;
    Element* passwordNote_ = nullptr;
    // What to keep in the keychain once the attempt it was typed for opens.
    std::optional<std::pair<std::string, std::string>> pendingSecret_;
    // Keychain answers may come after this dialog is gone.
    Lifetime life_;
};

}  // namespace tally
