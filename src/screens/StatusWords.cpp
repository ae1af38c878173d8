/*
 * Builds the strip's phrases by looking up each word on its own and joining the words to values
 * with fixed punctuation. Each phrase goes through Word, which falls back to English per word, so
 * one line can mix translated and English parts.
 */
#include "screens/StatusWords.h"

#include "languages/LC.h"
#include "languages/LocalizationController.h"

namespace tally {

std::string StatusWords::Word(std::string_view key, std::string_view english) {
    LocalizationController* controller = LocalizationController::instance();
    if (!controller || !controller->currentLocalization()) return std::string(english);
    std::string text = LC::TR(key);
    // A lookup that gives back the key itself counts as untranslated, so raw keys do not reach the
    // screen.
    if (text.empty() || text == key) return std::string(english);
    return text;
}

std::string StatusWords::Connected(std::string_view host) {
    return Word("status.connected", "Connected to") + " " + std::string(host);
}

std::string StatusWords::NotConnected() {
    return Word("status.not.connected", "Not connected");
}

std::string StatusWords::Live(std::string_view timecode) {
    return Word("status.live", "LIVE") + ": " + std::string(timecode);
}

std::string StatusWords::Rec(std::string_view timecode) {
    return Word("status.rec", "REC") + ": " + std::string(timecode);
}

std::string StatusWords::Stats(std::string_view cpu, std::string_view fps) {
    // With "12.3" and "60.00" the English result is "CPU: 12.3%, 60.00 fps"; the separator is
    // translated, but the space after it is fixed.
    return Word("status.cpu", "CPU") + ": " + std::string(cpu) + "%" +
           Word("status.separator", ",") + " " + std::string(fps) + " " + Word("status.fps", "fps");
}

}  // namespace tally
