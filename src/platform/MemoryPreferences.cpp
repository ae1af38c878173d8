/*
 * Answers typed reads and writes from one ordered map and tracks unsaved changes in a flag. Both
 * setters raise the flag even when the value stays the same, DeleteKey only when it removed
 * something, and Save lowers it and counts the call.
 */
#include "platform/MemoryPreferences.h"

namespace tally {

std::string MemoryPreferences::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    // get_if gives null when the key holds an integer, so the mismatch falls through to the
    // fallback instead of throwing.
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(fallback);
}

int32_t MemoryPreferences::GetInt(std::string_view key, int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const auto* i = std::get_if<int32_t>(&it->second)) return *i;
    return fallback;
}

void MemoryPreferences::SetString(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
    dirty_ = true;
}

void MemoryPreferences::SetInt(std::string_view key, int32_t value) {
    values_[std::string(key)] = value;
    dirty_ = true;
}

bool MemoryPreferences::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void MemoryPreferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

bool MemoryPreferences::Save() {
    dirty_ = false;
    ++saveCount_;
    return true;
}

}  // namespace tally
