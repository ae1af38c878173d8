#pragma once
// SavedConnections: the OBS computers used before, most recent first, kept in the preference
// store as one JSON value ("server.saved": [{"name", "ip", "port"}, ...]) beside the keys of
// the current connection ("server.ip", "server.port"), which keep their meaning. A store
// from before the list existed opens as one saved connection (its current address). Passwords
// are never here: the keychain holds one per connection (ConnectPopup::SecretKey).
#include <string>
#include <string_view>
#include <vector>

namespace tally {

class IPreferences;

struct SavedConnection {
    std::string name;
    std::string ip;
    std::string port;
    friend bool operator==(const SavedConnection&, const SavedConnection&) = default;
};

class SavedConnections {
public:
    static constexpr std::string_view kKey = "server.saved";
    static constexpr size_t kMaxCount = 8;
    static constexpr size_t kMaxNameLength = 64;  // code points

    // Reads the list; an unreadable value counts as none (the current address still shows).
    static std::vector<SavedConnection> Load(const IPreferences& prefs);
    // The connection to `ip`:`port` opened: it moves to the front (a new one is named after
    // its address); the oldest beyond kMaxCount go.
    static void Remember(IPreferences& prefs, const std::string& ip, const std::string& port);
    // Renames the entry at `index`; a name of white space only gives back the address.
    static void Rename(IPreferences& prefs, size_t index, std::string name);
    // Removes the entry at `index` and returns it (none when the index is past the end).
    static std::vector<SavedConnection> Forget(IPreferences& prefs, size_t index);

private:
    static void Store(IPreferences& prefs, const std::vector<SavedConnection>& list);
};

}  // namespace tally
