#pragma once
// Opening a URL in the system's browser or store, and the app's own identifier.
#include <string>
#include <string_view>
#include <vector>

namespace tally {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual void OpenUrl(std::string_view url) = 0;
    virtual std::string AppIdentifier() const = 0;
};

// Remembers what it was asked to open; opens nothing.
class RecordingUrlOpener : public IUrlOpener {
public:
    void OpenUrl(std::string_view url) override { opened.emplace_back(url); }
    std::string AppIdentifier() const override { return appId; }
    std::vector<std::string> opened;
    std::string appId = "app.tally.remote";
};

}  // namespace tally
