#pragma once
// Opens URLs with the desktop's handler (QDesktopServices). Only absolute http, https and
// app-store URLs are opened; anything else is logged and ignored.
#include <string>

#include "platform/UrlOpener.h"

namespace tally {

class Log;

class QtUrlOpener : public IUrlOpener {
public:
    explicit QtUrlOpener(Log& log, std::string appId = "app.tally.remote")
        : log_(&log), appId_(std::move(appId)) {}
    void OpenUrl(std::string_view url) override;
    std::string AppIdentifier() const override { return appId_; }

private:
    Log* log_;
    std::string appId_;
};

}  // namespace tally
