#pragma once
// Authored data: JSON files under one asset folder (screens, templates, themes, locales,
// layouts), read once and kept. A file that is missing or not JSON is reported once in the log
// with its name and the reader's message, and yields null.
#include <boost/json/value.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tally {

class Log;

// A template: an element subtree in its own asset file, instantiated under a parent.
struct Template {
    std::string file;
    boost::json::value root;
};

class AssetLibrary {
public:
    AssetLibrary(std::filesystem::path root, Log& log) : root_(std::move(root)), log_(&log) {}

    // `relative` is a path under the asset folder, e.g. "themes/themes.json".
    const boost::json::value* Json(std::string_view relative);
    const Template* GetTemplate(std::string_view relative);
    // Reads a text file as it is (fonts lists, plain text); nullopt when unreadable.
    std::optional<std::string> Text(std::string_view relative) const;
    const std::filesystem::path& Root() const { return root_; }
    Log& GetLog() const { return *log_; }

private:
    std::filesystem::path root_;
    Log* log_;
    std::map<std::string, std::unique_ptr<boost::json::value>, std::less<>> json_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
};

}  // namespace tally
