/*
 * Loads asset files and keeps the parsed results. GetTemplate builds on Json, and Json on Text.
 * Each of the two caches is keyed by the relative path and also keeps failures, as null entries.
 */
#include "engine/AssetLibrary.h"

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace tally {

std::optional<std::string> AssetLibrary::Text(std::string_view relative) const {
    // Binary mode keeps the bytes as stored, with no line-ending translation.
    std::ifstream in(root_ / std::filesystem::path(std::string(relative)), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const boost::json::value* AssetLibrary::Json(std::string_view relative) {
    // A kept null is returned too, so a file that failed is neither read nor reported again.
    if (auto it = json_.find(relative); it != json_.end()) return it->second.get();
    std::unique_ptr<boost::json::value> parsed;
    if (auto text = Text(relative)) {
        boost::system::error_code ec;
        auto v = boost::json::parse(*text, ec);
        if (ec)
            log_->Warning(std::string(relative) + ": not valid JSON: " + ec.message());
        else
            parsed = std::make_unique<boost::json::value>(std::move(v));
    } else {
        log_->Warning(std::string(relative) + ": cannot read the asset file");
    }
    auto* raw = parsed.get();
    // Moving the unique_ptr does not move the value it owns, so raw stays valid, and it does so
    // for the library's life because entries are not erased.
    json_.emplace(std::string(relative), std::move(parsed));
    return raw;
}

const Template* AssetLibrary::GetTemplate(std::string_view relative) {
    if (auto it = templates_.find(relative); it != templates_.end()) return it->second.get();
    std::unique_ptr<Template> t;
    // A null here was already logged by Json, so only a wrong kind is reported below. The template
    // holds its own copy of the tree.
    if (const auto* v = Json(relative)) {
        if (v->is_object())
            t = std::make_unique<Template>(Template{std::string(relative), *v});
        else
            log_->Warning(std::string(relative) + ": a template must be a JSON object");
    }
    auto* raw = t.get();
    templates_.emplace(std::string(relative), std::move(t));
    return raw;
}

}  // namespace tally
