#pragma once
// KeychainProbe: whether a keychain that QtKeychain can reach answers on this machine, asked
// without touching any secret. On Linux QtKeychain reaches a Secret Service
// (org.freedesktop.secrets: gnome-keyring, KeePassXC, ...) through libsecret, or a KWallet over
// D-Bus; the probe asks the session bus whether one of them owns its name or can be started on
// demand, and whether the client library loads. Elsewhere (macOS, Windows, Android, iOS) the
// keychain is part of the system and the answer is Unknown. UI thread; needs a
// QCoreApplication. The call blocks for at most about a second on an unresponsive bus.
#include <string>

namespace tally {

enum class KeychainPresence { Present, Absent, Unknown };

struct KeychainProbeResult {
    KeychainPresence presence = KeychainPresence::Unknown;
    std::string reason;  // why Absent, for the log
};

KeychainProbeResult ProbeKeychain();

}  // namespace tally
