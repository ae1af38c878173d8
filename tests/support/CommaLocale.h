#pragma once
// Sets the C locale to one whose decimal mark is a comma (as Qt does from LC_ALL=de_DE.UTF-8)
// for the life of the object, and restores the one before. scripts/install-deps.sh generates
// de_DE.UTF-8; where no comma locale is installed, Active() is false and
// TALLY_NEED_COMMA_LOCALE skips the test (fails it where install-deps.sh ran: scripts/test.sh).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#define TALLY_NEED_COMMA_LOCALE(locale)                                                \
    if (!(locale).Active()) {                                                          \
        if (std::getenv("TALLY_DEPS_INSTALLED"))                                       \
            FAIL() << "no comma-decimal locale although scripts/install-deps.sh ran";  \
        GTEST_SKIP() << "no comma-decimal locale installed (scripts/install-deps.sh)"; \
    }

namespace tally::test {

class CommaLocale {
public:
    CommaLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        before_ = current ? current : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name) &&
                std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
                active_ = true;
                return;
            }
        }
        std::setlocale(LC_ALL, before_.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool Active() const { return active_; }

private:
    std::string before_;
    bool active_ = false;
};

}  // namespace tally::test
