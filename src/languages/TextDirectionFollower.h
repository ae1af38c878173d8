#pragma once
// TextDirectionFollower: sets the interface's layout direction from the current locale, at its
// creation and after every load of a locale: right to left for the languages written so
// (Arabic, Hebrew, Persian, Urdu, ...), left to right for every other, and repaints the screen
// when the direction changed; when it is destroyed the direction goes back to left to right.
// It sits after the localization controller on the same element.
#include <memory>
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"

namespace tally {

class LocalizationController;

class TextDirectionFollower : public Component {
    TALLY_COMPONENT(TextDirectionFollower)
public:
    // Whether a locale name ("ar", "he-IL", "fa") names a language written right to left.
    static bool IsRightToLeft(std::string_view localeName);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Follow();

    LocalizationController* subscribedTo_ = nullptr;
    HandlerId handler_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tally
