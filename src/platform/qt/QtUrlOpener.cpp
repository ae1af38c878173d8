/*
 * Parses a URL strictly, checks it against four schemes and hands the parsed form to the desktop,
 * logging a warning when either step refuses.
 */
#include "platform/qt/QtUrlOpener.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/Log.h"

namespace tally {

void QtUrlOpener::OpenUrl(std::string_view url) {
    QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())),
                QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    bool allowed =
        scheme == "http" || scheme == "https" || scheme == "market" || scheme == "itms-apps";
    // Validity alone is not enough: `page.html` parses as a valid relative URL.
    if (!parsed.isValid() || parsed.isRelative() || !allowed) {
        log_->Warning("Not opening '" + std::string(url) + "': not an http(s) or store URL");
        return;
    }
    if (!QDesktopServices::openUrl(parsed))
        log_->Warning("Could not open '" + std::string(url) + "'");
}

}  // namespace tally
