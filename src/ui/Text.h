#pragma once
// Text: a graphic that draws a UTF-8 text in its rectangle. Not a raycast target by default.
// Asset fields: "text", "font", "fontSize", "bold", "color", "alignment" ("UpperLeft" ...
// "LowerRight"), "wrap", "elide".
#include <string>

#include "ui/Graphic.h"

namespace tally {

class Text : public Graphic {
    TALLY_COMPONENT(Text)
public:
    const std::string& GetText() const { return text_; }
    void SetText(std::string text);  // invalidates only when the text really changes
    const TextStyle& Style() const { return style_; }
    void SetFont(std::string family);
    void SetFontSize(float size);
    void SetBold(bool bold);
    void SetAlignment(TextAnchor alignment);
    void Paint(Painter& painter, const PaintRect& rect, float opacity) override;

protected:
    void Configure(Fields& fields) override;

private:
    std::string text_;
    TextStyle style_;
};

}  // namespace tally
