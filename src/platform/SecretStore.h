#pragma once
// ISecretStore: where the app keeps secrets between runs (OBS's WebSocket password): the
// system's keychain, never a file, never the preference store. Operations finish through their
// callback on the UI thread, possibly later (a keychain may wait for its service or the user).
// Keys name the secret (for example "obs.password/192.168.0.10:4455"); values are never logged.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tally {

struct SecretResult {
    std::optional<std::string> secret;  // Read: the stored secret; absent when none is stored
    std::optional<std::string> error;   // the store's message when the operation failed
};

class ISecretStore {
public:
    using Done = std::function<void(const SecretResult&)>;
    virtual ~ISecretStore() = default;

    // False when secrets live for this run only (no keychain answers): a dialog should say that
    // the password will not be remembered.
    virtual bool Remembers() const = 0;
    virtual void Read(const std::string& key, Done done) = 0;
    virtual void Write(const std::string& key, const std::string& secret, Done done) = 0;
    virtual void Remove(const std::string& key, Done done) = 0;
};

// Keeps secrets in memory for the run: the fallback where no keychain is available, and the fake
// for tests. Completes every operation at once.
class MemorySecretStore : public ISecretStore {
public:
    bool Remembers() const override { return false; }
    void Read(const std::string& key, Done done) override {
        auto it = secrets_.find(key);
        done(SecretResult{
            it == secrets_.end() ? std::nullopt : std::optional<std::string>(it->second),
            std::nullopt});
    }
    void Write(const std::string& key, const std::string& secret, Done done) override {
        secrets_[key] = secret;
        done(SecretResult{});
    }
    void Remove(const std::string& key, Done done) override {
        secrets_.erase(key);
        done(SecretResult{});
    }

private:
    std::map<std::string, std::string> secrets_;
};

}  // namespace tally
