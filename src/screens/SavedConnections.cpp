/*
 * Keeps the list of used connections in one preference value. Each change loads the whole list,
 * edits that copy and stores it back, so entries that Load drops or shortens are also written that
 * way. An index given to Rename or Forget is a position in the list as Load returns it, and
 * Remember can shift those positions.
 */
#include "screens/SavedConnections.h"

#include <boost/json.hpp>

#include "platform/Preferences.h"
#include "ui/Utf8.h"

namespace tally {

namespace {

std::string Trimmed(std::string_view text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

std::string CutName(std::string name) {
    // Sanitized before counting, so that the cut falls between code points and not inside one.
    name = utf8::Sanitize(name);
    size_t cut = utf8::OffsetOfCodePoint(name, SavedConnections::kMaxNameLength);
    name.resize(cut);
    return name;
}

}  // namespace

std::vector<SavedConnection> SavedConnections::Load(const IPreferences& prefs) {
    std::vector<SavedConnection> list;
    if (prefs.HasKey(kKey)) {
        boost::json::error_code ec;
        auto value = boost::json::parse(prefs.GetString(kKey), ec);
        if (!ec && value.is_array()) {
            for (const auto& item : value.get_array()) {
                if (!item.is_object()) continue;
                const auto& o = item.get_object();
                // A missing or non-string member reads as empty: an entry without a port is kept,
                // one without an address is skipped below.
                auto text = [&o](const char* key) {
                    const auto* v = o.if_contains(key);
                    return v && v->is_string() ? std::string(v->get_string()) : std::string();
                };
                SavedConnection c{CutName(text("name")), text("ip"), text("port")};
                if (c.ip.empty()) continue;
                if (c.name.empty()) c.name = c.ip;
                list.push_back(std::move(c));
                if (list.size() == kMaxCount) break;
            }
        }
    }
    // Reached when nothing was stored as well as when the stored value gave no usable entry.
    if (list.empty() && prefs.HasKey("server.ip")) {
        std::string ip = prefs.GetString("server.ip");
        if (!ip.empty()) list.push_back({ip, ip, prefs.GetString("server.port", "4444")});
    }
    return list;
}

void SavedConnections::Remember(IPreferences& prefs, const std::string& ip,
                                const std::string& port) {
    if (ip.empty()) return;
    auto list = Load(prefs);
    SavedConnection entry{ip, ip, port};
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->ip == ip && it->port == port) {
            // Address and port must both match; the old entry is reused so that a name the user
            // gave it survives the move to the front.
            entry = *it;
            list.erase(it);
            break;
        }
    }
    list.insert(list.begin(), entry);
    // A new address on a full list makes nine entries, and the last, least recently used one falls
    // off.
    if (list.size() > kMaxCount) list.resize(kMaxCount);
    Store(prefs, list);
}

void SavedConnections::Rename(IPreferences& prefs, size_t index, std::string name) {
    auto list = Load(prefs);
    if (index >= list.size()) return;
    // Trimmed before the cut, so leading spaces do not use up the 64 code points.
    name = CutName(Trimmed(name));
    list[index].name = name.empty() ? list[index].ip : name;
    Store(prefs, list);
}

std::vector<SavedConnection> SavedConnections::Forget(IPreferences& prefs, size_t index) {
    auto list = Load(prefs);
    if (index >= list.size()) return {};
    // Handed back so that the caller can also clear what it keeps elsewhere for this address.
    std::vector<SavedConnection> gone{list[index]};
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    Store(prefs, list);
    return gone;
}

void SavedConnections::Store(IPreferences& prefs, const std::vector<SavedConnection>& list) {
    boost::json::array array;
    for (const auto& c : list) array.push_back({{"name", c.name}, {"ip", c.ip}, {"port", c.port}});
    prefs.SetString(kKey, boost::json::serialize(array));
}

}  // namespace tally
