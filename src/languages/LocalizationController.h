#pragma once
// LocalizationController: the one owner of the locales. It picks the locale at creation (the
// saved choice under "locale"; on the first run, no "locale" key at all, the first locale whose
// systemLanguage is the system's language, else the list's first), saves every load, translates
// keys by position, supplies the locale's fonts and raises OnLocalizationLoad after every load.
// Each late update: releasing L while Z is held steps to the next locale.
//
// Screen fields: "baseLocale": "locales/base.json" (its items are the keys),
// "locales": ["locales/en.json", ...] (asset files, or locale objects inline),
// "languageNameKey" (default "lang.name"), "useBaseLocale" (default false).
// A locale file that cannot be read or is not a whole locale leaves an empty slot in the list.
// UI thread only.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "languages/Localization.h"

namespace tally {

class LocalizationController : public Component {
    TALLY_COMPONENT(LocalizationController)
public:
    static constexpr std::string_view prefsKey = "locale";
    static constexpr std::string_view defaultLocaleName = "en";

    using LocaleList = std::vector<std::shared_ptr<const Localization>>;

    // The one controller, or null before it is created and after it is destroyed.
    static LocalizationController* instance() { return instance_; }
    // Forgets the class-wide controller so tests in one process start clean.
    static void ResetInstance() { instance_ = nullptr; }

    // Raised after every load of a locale, after the choice was saved.
    Event<> OnLocalizationLoad;

    // The text of `key` in the current locale, or `key` itself when there is none.
    std::string Translate(std::string_view key) const;
    // The text of `key` in `localization`: the key itself (with a warning) when the locale is
    // null or the key is not a base key; the key itself (silently) when the locale's list is
    // too short. Each warning is logged once until a locale loads or the base changes (the
    // buttons translate every frame).
    std::string Translate(const Localization* localization, std::string_view key) const;
    // Whether `key` is one of the base locale's keys (asking never warns).
    bool HasKey(std::string_view key) const { return GetIntKey(key) >= 0; }
    // Loads the locale named `languageKey` (exact match); false when none has that name.
    bool LoadLocalization(std::string_view languageKey);
    void LoadNextLocalization();
    void LoadPreviousLocalization();
    // The current locale's font of the asked kind, else the base locale's; empty for none. A
    // bold request never falls back to a regular font, nor the reverse.
    std::string GetFont(bool bold) const;
    // localeName to readable name, in list order (the base locale first, as "keys", when
    // useBaseLocale is on). A locale without a translated name is listed under its localeName.
    std::vector<std::pair<std::string, std::string>> GetLanguages() const;
    std::string GetLanguageName(const Localization* localization) const;
    std::string GetCurrentLanguageReadableName() const;
    // The current localeName, or empty text before any load.
    std::string GetCurrentLanguageKeyName() const;

    const Localization* currentLocalization() const { return currentLocalization_; }
    const Localization* baseLocalization() const { return baseLocalization_.get(); }
    const LocaleList& localizations() const { return localizations_; }

    std::string languageNameKey = "lang.name";
    bool useBaseLocale = false;

    // Configuration for screens built in code; set before creation.
    void SetBaseLocalization(std::shared_ptr<const Localization> base);
    void SetLocalizations(LocaleList list) { localizations_ = std::move(list); }

protected:
    void Configure(Fields& fields) override;
    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void LoadLocalization(const Localization* locale);
    bool IsFirstRun() const;
    const Localization* DetectSystemLanguage() const;
    std::string LoadLocaleChoose() const;
    void SaveLocaleChoose() const;
    int GetLocalizationIndex(const Localization* locale) const;
    int GetIntKey(std::string_view key) const;

    static inline LocalizationController* instance_ = nullptr;

    std::shared_ptr<const Localization> baseLocalization_;
    LocaleList localizations_;
    const Localization* currentLocalization_ = nullptr;
    std::map<std::string, int, std::less<>> keyIndex_;  // first position of each base key
    bool removed_ = false;                              // a second controller: it takes no part
    // What was warned about since the last load: the missing locale, and each unknown key.
    mutable bool warnedNoLocale_ = false;
    mutable std::set<std::string, std::less<>> warnedKeys_;
};

}  // namespace tally
