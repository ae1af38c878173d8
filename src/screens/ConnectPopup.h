#pragma once
// ConnectPopup: the connect dialog. At its first start it fills the address and port fields
// from the preference store ("server.ip", default "192.168.0.1"; "server.port", default
// "4444") and follows the session: hidden on ConnectionOpened, shown on ConnectionClosed (a
// failed attempt leaves it in place under the error dialog). OnConnectClick stores both texts
// exactly as typed, hands them to the session and starts an attempt; every tap starts one.
#include <cstdint>
#include <string_view>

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
    InputField* ipField_ = nullptr;
    InputField* portField_ = nullptr;
};

}  // namespace tally
