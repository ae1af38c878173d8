#pragma once
// ThemeMassElement: any number of graphics, grouped by color role.
// Screen fields: "elementsGroups": [{"id": 1 or "Font", "graphics": ["Title", "../Hint"]}, ...].
// A group whose id is outside the nine roles paints its graphics transparent black.
#include <vector>

#include "appearance/ColorId.h"
#include "appearance/ThemeBaseElement.h"

namespace tally {

class Graphic;

struct ElementsGroup {
    ColorId id = ColorId::WindowBack;
    std::vector<Graphic*> graphics;
};

class ThemeMassElement : public ThemeBaseElement {
    TALLY_COMPONENT(ThemeMassElement)
public:
    void ApplyTheme(const ColorTheme& theme) override;

    std::vector<ElementsGroup> elementsGroups;

protected:
    void Configure(Fields& fields) override;

private:
    static void UpdateGroup(const ElementsGroup& group, const ColorTheme& theme);
};

}  // namespace tally
