#pragma once
// StatusWords: the words of the status strip in the current language. The English words are
// the strip's own ("Connected to ", "LIVE: ", "REC: ", "CPU: ...% ... fps") and stay exactly as
// they are whenever there is no translation: no localization controller, no current locale,
// the base locale (whose texts are its keys), or a key the locale does not translate.
#include <string>
#include <string_view>

namespace tally {

class StatusWords {
public:
    static std::string Connected(std::string_view host);  // "Connected to " + host
    static std::string NotConnected();                    // "Not connected"
    static std::string Live(std::string_view timecode);   // "LIVE: " + timecode
    static std::string Rec(std::string_view timecode);    // "REC: " + timecode
    // "CPU: " + cpu + "%, " + fps + " fps", the numbers already formatted.
    static std::string Stats(std::string_view cpu, std::string_view fps);

    // The translation of `key`, or `english` when there is none.
    static std::string Word(std::string_view key, std::string_view english);
};

}  // namespace tally
