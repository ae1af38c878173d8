#pragma once
// AssetWarning: the warnings of a parser of one asset (a theme, a locale), each naming the file
// (or the place in a screen file) and the field. Each returns null, so that a parser that gives
// up can `return warn(...)`.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Log.h"

namespace tally {

class AssetWarning {
public:
    AssetWarning(Log& log, std::string_view file) : log_(log), file_(file) {}

    // "<file>: field '<field>': <problem>"
    std::nullptr_t operator()(std::string_view field, std::string_view problem) const {
        log_.Warning(file_ + ": field '" + std::string(field) + "': " + std::string(problem));
        return nullptr;
    }
    // "<file>: <problem>", for what concerns the whole asset.
    std::nullptr_t Whole(std::string_view problem) const {
        log_.Warning(file_ + ": " + std::string(problem));
        return nullptr;
    }

private:
    Log& log_;
    std::string file_;
};

}  // namespace tally
