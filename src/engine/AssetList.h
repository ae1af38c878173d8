#pragma once
// ReadAssetList: reads a screen field that lists assets of one kind (the themes, the locales).
// Each entry is the name of a JSON file, read through the asset library, or the asset written
// inline; `parse(json, where)` turns one into an object, or null (it warns itself). An entry
// of any other kind is warned of and kept as null, so the list keeps its positions. Returns
// nothing when the field is absent, or is not an array (warned).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AssetLibrary.h"
#include "engine/Element.h"
#include "engine/Fields.h"
#include "engine/Screen.h"

namespace tally {

template <typename T, typename Parse>
std::optional<std::vector<std::shared_ptr<const T>>> ReadAssetList(Fields& fields,
                                                                   std::string_view field,
                                                                   std::string_view kind,
                                                                   Parse parse) {
    const auto* list = fields.Raw(field);
    if (!list) return std::nullopt;
    const auto* arr = list->if_array();
    if (!arr) {
        fields.Warn(field, "expected an array of " + std::string(kind) + " files");
        return std::nullopt;
    }
    std::vector<std::shared_ptr<const T>> assets;
    for (std::size_t i = 0; i < arr->size(); ++i) {
        const auto& entry = (*arr)[i];
        if (entry.is_string()) {
            std::string file(entry.get_string());
            // An unreadable file is already reported by the asset library, with its name.
            const auto* json = fields.GetScreen().Context().assets.Json(file);
            assets.push_back(json ? parse(*json, file) : nullptr);
        } else if (entry.is_object()) {
            std::string where = fields.File() + ": " + fields.Self().Path() + ": " +
                                std::string(field) + "[" + std::to_string(i) + "]";
            assets.push_back(parse(entry, where));
        } else {
            fields.Warn(field, "an entry is neither a " + std::string(kind) + " file nor a " +
                                   std::string(kind));
            assets.push_back(nullptr);
        }
    }
    return assets;
}

}  // namespace tally
