#pragma once
// A preference store held in memory: the base of the file store, and the store tests use.
// A key holds either a text or an integer; reading it as the other kind gives the fallback.
#include <map>
#include <string>
#include <variant>

#include "platform/Preferences.h"

namespace tally {

class MemoryPreferences : public IPreferences {
public:
    using Value = std::variant<std::string, int32_t>;

    std::string GetString(std::string_view key, std::string_view fallback = "") const override;
    int32_t GetInt(std::string_view key, int32_t fallback = 0) const override;
    void SetString(std::string_view key, std::string_view value) override;
    void SetInt(std::string_view key, int32_t value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    bool Save() override;
    bool IsDirty() const override { return dirty_; }

    const std::map<std::string, Value, std::less<>>& Values() const { return values_; }
    int SaveCount() const { return saveCount_; }

protected:
    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    int saveCount_ = 0;
};

}  // namespace tally
