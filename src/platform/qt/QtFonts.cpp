/*
 * Finds the icon font, registers it with Qt and remembers the family name to draw with. Load()
 * tries the candidate paths in order and stops at the first file Qt accepts, then falls back to an
 * installed family. The result sits in process-wide variables, so IconFamily() and
 * IconFontLoaded() give their defaults until Load() has run.
 */
#include "platform/qt/QtFonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <cstdlib>

#include "platform/Log.h"

namespace tally {

namespace {

bool gLoaded = false;
bool gIconLoaded = false;
std::string gIconFamily = QtFonts::kIconFamily;

}  // namespace

std::vector<std::string> QtFonts::IconFontCandidates() {
    std::vector<std::string> out;
    // A variable set to an empty string counts as unset. Coming first, a path given here wins over
    // the installed files if it loads.
    if (const char* env = std::getenv("TALLY_ICON_FONT"); env && *env) out.emplace_back(env);
    const char* file = "materialdesignicons-webfont.ttf";
    out.push_back(std::string("/usr/share/fonts/truetype/materialdesignicons-webfont/") + file);
    out.push_back(std::string("/usr/local/share/fonts/truetype/materialdesignicons-webfont/") +
                  file);
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::FontsLocation))
        out.push_back(dir.toStdString() + "/" + file);
    return out;
}

void QtFonts::Load(Log& log) {
    if (gLoaded) return;
    // Set before the search, so a failed search is not repeated and its warnings appear once.
    gLoaded = true;
    if (!HasFamily(kTextFamily))
        log.Warning(std::string("Font '") + kTextFamily +
                    "' is not installed (fonts-dejavu-core); texts use '" + DefaultTextFamily() +
                    "'");
    for (const std::string& path : IconFontCandidates()) {
        QString qpath = QString::fromStdString(path);
        if (!QFile::exists(qpath)) continue;
        int id = QFontDatabase::addApplicationFont(qpath);
        // A file that exists but is no usable font does not end the search.
        if (id < 0) continue;
        QStringList families = QFontDatabase::applicationFontFamilies(id);
        // The family name comes from the file itself, so a font with another name still works.
        if (!families.isEmpty()) gIconFamily = families.front().toStdString();
        gIconLoaded = true;
        return;
    }
    if (HasFamily(kIconFamily)) {
        gIconLoaded = true;
        return;
    }
    log.Warning(std::string("Icon font '") + kIconFamily +
                "' not found (install fonts-materialdesignicons-webfont or set TALLY_ICON_FONT); "
                "icons use the default font");
}

bool QtFonts::HasFamily(const std::string& family) {
    return QFontDatabase::hasFamily(QString::fromStdString(family));
}

std::string QtFonts::DefaultTextFamily() {
    // Decided at the first call and kept; a font added later does not change it.
    static const std::string family = HasFamily(kTextFamily)
                                          ? std::string(kTextFamily)
                                          : QGuiApplication::font().family().toStdString();
    return family;
}

std::string QtFonts::IconFamily() {
    return gIconFamily;
}

bool QtFonts::IconFontLoaded() {
    return gIconLoaded;
}

}  // namespace tally
