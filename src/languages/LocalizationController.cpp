/*
 * Owns the locales, tracks the current one and translates keys through an index built from the
 * base locale. Configure reads the base and then the list, Awake claims the class-wide instance
 * and loads a locale, and later loads come from the keyboard shortcut or from callers. The public
 * load by name and the two steps end in the private LoadLocalization, which switches the pointer,
 * saves the choice and raises the event in that order.
 */
#include "languages/LocalizationController.h"

#include <boost/json.hpp>

#include "engine/AssetLibrary.h"
#include "engine/AssetList.h"
#include "engine/Fields.h"
#include "engine/Screen.h"
#include "platform/Platform.h"

namespace tally {

void LocalizationController::Configure(Fields& fields) {
    languageNameKey = fields.String("languageNameKey", languageNameKey);
    useBaseLocale = fields.Bool("useBaseLocale", useBaseLocale);
    AssetLibrary& assets = fields.GetScreen().Context().assets;

    if (auto file = fields.OptionalString("baseLocale")) {
        // An unreadable file is already reported by the asset library, with its name.
        if (const auto* json = assets.Json(*file))
            SetBaseLocalization(Localization::FromJson(*json, *file, nullptr, GetLog()));
    }

    // The base has to be set by now, because the callback passes it on to lay out keyed items.
    // Without a base, a locale with a positional list is still accepted and a keyed one is
    // rejected.
    auto locales = ReadAssetList<Localization>(
        fields, "locales", "locale",
        [this](const boost::json::value& json, std::string_view where) {
            return Localization::FromJson(json, where, baseLocalization_.get(), GetLog());
        });
    if (locales) localizations_ = std::move(*locales);
}

void LocalizationController::SetBaseLocalization(std::shared_ptr<const Localization> base) {
    baseLocalization_ = std::move(base);
    // The index and the warnings describe the previous base. With a null base the index stays
    // empty and every lookup reports an unknown key.
    keyIndex_.clear();
    warnedNoLocale_ = false;
    warnedKeys_.clear();
    if (!baseLocalization_) return;
    for (std::size_t i = 0; i < baseLocalization_->items.size(); ++i)
        keyIndex_.emplace(baseLocalization_->items[i], static_cast<int>(i));  // first one wins
}

void LocalizationController::Awake() {
    // The first controller stays in charge. On a duplicate, removed_ makes LateUpdate and
    // OnDestroy return early, so it neither steps the locale nor clears the first one's instance.
    if (instance_ && instance_ != this) {
        // There is no destroying a single component: the duplicate switches itself off.
        removed_ = true;
        SetEnabled(false);
        return;
    }
    // Set before the base is checked, so a controller without a base can still be reached; its
    // translations then return the keys.
    instance_ = this;
    if (!baseLocalization_) {
        GetLog().Warning("LocalizationController: base locale is not assigned!");
        return;
    }
    // The first run passes a locale pointer and later runs pass a saved name, so the two calls
    // reach different overloads.
    if (IsFirstRun())
        LoadLocalization(DetectSystemLanguage());
    else
        LoadLocalization(LoadLocaleChoose());
}

void LocalizationController::LateUpdate() {
    if (removed_) return;
    const IKeyboard& keys = GetPlatform().keyboard;
    // Reacts to the release of L rather than to its being held, so keeping both keys down does not
    // race through the list.
    if (keys.WasReleased(Key::L) && keys.IsHeld(Key::Z)) LoadNextLocalization();
}

void LocalizationController::OnDestroy() {
    // The instance may have been reset or taken by another controller since Awake, and then it is
    // not this one's to clear.
    if (removed_ || instance_ != this) return;
    instance_ = nullptr;
    OnLocalizationLoad.Clear();
}

std::string LocalizationController::Translate(std::string_view key) const {
    return Translate(currentLocalization_, key);
}

std::string LocalizationController::Translate(const Localization* localization,
                                              std::string_view key) const {
    if (!localization) {
        if (!warnedNoLocale_)
            GetLog().Warning(
                "LocalizationController: currentLocalization or baseLocalization is null!");
        warnedNoLocale_ = true;
        return std::string(key);
    }
    int i = GetIntKey(key);
    if (i < 0) {
        // emplace reports true only when the key was not in the set yet, which limits the warning
        // to the first request.
        if (warnedKeys_.emplace(key).second)
            GetLog().Warning("LocalizationController: can't find key " + std::string(key));
        return std::string(key);
    }
    // The index comes from the base, so the locale's own list may end before it. A key at position
    // 1 takes item 1, but in a locale with a single item the key itself is returned.
    if (static_cast<std::size_t>(i) < localization->items.size())
        return localization->items[static_cast<std::size_t>(i)];
    return std::string(key);
}

bool LocalizationController::LoadLocalization(std::string_view languageKey) {
    // The base can be chosen by name only while useBaseLocale is on; otherwise its name is looked
    // up among the listed locales like any other.
    if (useBaseLocale && baseLocalization_ && languageKey == baseLocalization_->localeName) {
        LoadLocalization(baseLocalization_.get());
        return true;
    }
    for (const auto& locale : localizations_) {
        if (locale && locale->localeName == languageKey) {
            LoadLocalization(locale.get());
            return true;
        }
    }
    // Without a match the current locale and the saved choice stay as they are, and no event is
    // raised.
    return false;
}

void LocalizationController::LoadLocalization(const Localization* locale) {
    // This pointer does not own the locale: baseLocalization_ or localizations_ must keep it alive
    // for as long as it is current.
    currentLocalization_ = locale;
    warnedNoLocale_ = false;
    warnedKeys_.clear();
    // A null locale clears the current one without saving or raising the event; SaveLocaleChoose
    // reads the current locale's name and needs one.
    if (!locale) return;
    SaveLocaleChoose();
    OnLocalizationLoad.Raise();
}

void LocalizationController::LoadNextLocalization() {
    if (localizations_.empty()) return;
    int i = GetLocalizationIndex(currentLocalization_);
    // With three locales, index 2 gives 3, which is out of range and wraps to 0. A current locale
    // outside the list has index -1 and so steps to 0 as well.
    std::size_t next = static_cast<std::size_t>(i + 1) < localizations_.size()
                           ? static_cast<std::size_t>(i + 1)
                           : 0;
    LoadLocalization(localizations_[next].get());
}

void LocalizationController::LoadPreviousLocalization() {
    if (localizations_.empty()) return;
    int i = GetLocalizationIndex(currentLocalization_) - 1;
    // With three locales, index 0 becomes -1 and wraps to 2. A current locale outside the list
    // becomes -2 and also lands on the last.
    if (i < 0) i = static_cast<int>(localizations_.size()) - 1;
    LoadLocalization(localizations_[static_cast<std::size_t>(i)].get());
}

std::string LocalizationController::GetFont(bool bold) const {
    // The spelled-out return type makes the lambda give a reference to the locale's own string
    // instead of a copy.
    auto pick = [bold](const Localization& l) -> const std::string& {
        return bold ? l.boldFont : l.font;
    };
    if (currentLocalization_ && !pick(*currentLocalization_).empty())
        return pick(*currentLocalization_);
    if (!baseLocalization_) return {};
    return pick(*baseLocalization_);
}

std::vector<std::pair<std::string, std::string>> LocalizationController::GetLanguages() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (useBaseLocale && baseLocalization_) out.emplace_back(baseLocalization_->localeName, "keys");
    for (const auto& locale : localizations_) {
        if (!locale) continue;
        std::string name = Translate(locale.get(), languageNameKey);
        // Translate returns the key when it finds no text, so a result equal to languageNameKey
        // means the locale has no name. A "de" locale without one is listed as "de", "de".
        out.emplace_back(locale->localeName, name == languageNameKey ? locale->localeName : name);
    }
    return out;
}

std::string LocalizationController::GetLanguageName(const Localization* localization) const {
    return Translate(localization, languageNameKey);
}

std::string LocalizationController::GetCurrentLanguageReadableName() const {
    return Translate(currentLocalization_, languageNameKey);
}

std::string LocalizationController::GetCurrentLanguageKeyName() const {
    return currentLocalization_ ? currentLocalization_->localeName : std::string();
}

bool LocalizationController::IsFirstRun() const {
    return !GetPlatform().preferences.HasKey(prefsKey);
}

const Localization* LocalizationController::DetectSystemLanguage() const {
    // The platform reports the language part of the user's locale: "de" for de_DE.UTF-8.
    std::string system = GetPlatform().culture.SystemLanguage();
    for (const auto& locale : localizations_)
        if (locale && locale->systemLanguage == system) return locale.get();
    // Null when the list is empty or its first slot is; LoadLocalization accepts that.
    return localizations_.empty() ? nullptr : localizations_.front().get();
}

std::string LocalizationController::LoadLocaleChoose() const {
    return GetPlatform().preferences.GetString(prefsKey, defaultLocaleName);
}

void LocalizationController::SaveLocaleChoose() const {
    GetPlatform().preferences.SetString(prefsKey, currentLocalization_->localeName);
}

int LocalizationController::GetLocalizationIndex(const Localization* locale) const {
    // Empty slots in the list hold null, so without this test a null locale would match the first
    // of them.
    if (!locale) return -1;
    for (std::size_t i = 0; i < localizations_.size(); ++i)
        if (localizations_[i].get() == locale) return static_cast<int>(i);
    return -1;
}

int LocalizationController::GetIntKey(std::string_view key) const {
    if (!baseLocalization_) return -1;
    auto it = keyIndex_.find(key);
    return it == keyIndex_.end() ? -1 : it->second;
}

}  // namespace tally
