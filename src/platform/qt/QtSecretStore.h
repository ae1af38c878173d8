#pragma once
// QtSecretStore: secrets in the system's keychain through QtKeychain (the Secret Service on
// Linux, the Keychain on macOS and iOS, the Credential Manager on Windows, the Keystore on
// Android), under one service name. Where no keychain answers it says so once in the log, keeps
// secrets in memory for the rest of the run and Remembers() turns false; no error reaches the
// caller then. "No keychain" is decided by KeychainProbe at the first use (nothing on the
// session bus that QtKeychain can reach), by QtKeychain's error codes (NoBackendAvailable,
// NotImplemented), and for OtherError by probing again; never by the error's text. Needs a
// running Qt event loop; UI thread only.
#include <QString>
#include <memory>

#include "engine/Lifetime.h"
#include "platform/Log.h"
#include "platform/SecretStore.h"

namespace tally {

class QtSecretStore : public ISecretStore {
public:
    explicit QtSecretStore(Log& log, QString service = QStringLiteral("Tally"));
    ~QtSecretStore() override;

    bool Remembers() const override { return !UseMemory(); }
    void Read(const std::string& key, Done done) override;
    void Write(const std::string& key, const std::string& secret, Done done) override;
    void Remove(const std::string& key, Done done) override;

private:
    // True when secrets live in memory: probes first at the first call.
    bool UseMemory() const;
    void SwitchToMemory(const std::string& reason) const;
    // Switches to memory when `error` means that no keychain is there; true when it did.
    bool FellBack(int error, const QString& text);

    Log& log_;
    QString service_;
    mutable bool probed_ = false;
    mutable std::unique_ptr<MemorySecretStore> fallback_;
    // Expires with the store, so a job finishing after it is gone calls nothing.
    Lifetime life_;
};

}  // namespace tally
