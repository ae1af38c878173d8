#pragma once
// The fonts the toolkit draws with: DejaVu Sans for text and the icon font Material Design
// Icons 1.6.50 (Debian's fonts-materialdesignicons-webfont), loaded from its TTF file because
// Debian installs it outside fontconfig's usual families. Qt's font database is per process,
// so this is too. Call Load() once a QGuiApplication exists; a missing font logs one warning
// and drawing falls back to the default font.
#include <string>
#include <vector>

namespace tally {

class Log;

class QtFonts {
public:
    static constexpr const char* kTextFamily = "DejaVu Sans";
    static constexpr const char* kIconFamily = "Material Design Icons";

    static void Load(Log& log);
    static bool HasFamily(const std::string& family);
    // DejaVu Sans when installed, otherwise the application's default font.
    static std::string DefaultTextFamily();
    static std::string IconFamily();
    static bool IconFontLoaded();
    // Where the icon font is looked for: $TALLY_ICON_FONT, then Debian's and other usual paths.
    static std::vector<std::string> IconFontCandidates();
};

}  // namespace tally
