/*
 * Reads groups of graphics from a JSON array and paints each group in one theme color. Configure
 * fills elementsGroups, and ApplyTheme walks it again for each theme.
 */
#include "appearance/ThemeMassElement.h"

#include <boost/json.hpp>

#include "engine/Fields.h"
#include "ui/Graphic.h"

namespace tally {

void ThemeMassElement::Configure(Fields& fields) {
    const auto* raw = fields.Raw("elementsGroups");
    // An absent field is accepted silently and leaves no groups to paint.
    if (!raw) return;
    const auto* arr = raw->if_array();
    if (!arr) {
        fields.Warn("elementsGroups", "expected an array of groups");
        return;
    }
    for (std::size_t i = 0; i < arr->size(); ++i) {
        std::string key = "elementsGroups[" + std::to_string(i) + "]";
        const auto* o = (*arr)[i].if_object();
        // A bad entry is dropped alone and later ones still load, so positions can shift: if entry
        // 0 is bad, entry 1 becomes elementsGroups[0], while its warnings still say
        // "elementsGroups[1]".
        if (!o) {
            fields.Warn(key, "expected {\"id\": ..., \"graphics\": [...]}");
            continue;
        }
        // A group's own fields, read with the same references and warnings as top-level ones.
        Fields group(fields.GetScreen(), fields.Self(), *o, fields.File());
        ElementsGroup g;
        if (const auto* id = o->if_contains("id"); id && id->is_string()) {
            auto named = ColorIdFromName(id->get_string());
            if (!named) fields.Warn(key + ".id", "not a color role name");
            // An unknown name becomes -1, outside the roles, so the group is kept but does not
            // pass for a valid role.
            g.id = named ? *named : static_cast<ColorId>(-1);
        } else {
            g.id = static_cast<ColorId>(group.Int("id", 0));
        }
        g.graphics = group.RefList<Graphic>("graphics");
        elementsGroups.push_back(std::move(g));
    }
}

void ThemeMassElement::ApplyTheme(const ColorTheme& theme) {
    for (const auto& group : elementsGroups) UpdateGroup(group, theme);
}

void ThemeMassElement::UpdateGroup(const ElementsGroup& group, const ColorTheme& theme) {
    Color c = theme.GetColorById(group.id);
    for (Graphic* g : group.graphics)
        if (g) g->SetColor(c);
}

}  // namespace tally
