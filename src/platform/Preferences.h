#pragma once
// The persistent key-value preference store: texts and integers under text keys.
// Writes are kept in memory and persisted by Save(); the frame loop saves at the end of a
// frame that wrote, and the app saves at exit. UI thread only.
#include <cstdint>
#include <string>
#include <string_view>

namespace tally {

class IPreferences {
public:
    virtual ~IPreferences() = default;
    virtual std::string GetString(std::string_view key, std::string_view fallback = "") const = 0;
    virtual int32_t GetInt(std::string_view key, int32_t fallback = 0) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    // Persists the current content. Returns false (and logs) when the file could not be written.
    virtual bool Save() = 0;
    // True when something was written since the last save.
    virtual bool IsDirty() const = 0;
};

}  // namespace tally
