#pragma once
// QtPainter: the toolkit's Painter over QPainter, drawing into a QImage. Coordinates are
// layout units; the image's device pixel ratio scales them to pixels (a 2x image of a
// 390x844 screen is 780x1688 pixels). Antialiased. Fonts are looked up by family once; a
// family Qt does not have is replaced by the default text font with one warning.
// Shaped text is kept: a text drawn or measured again with the same font, size, width and
// wrapping is neither broken into lines nor shaped again (its lines are QStaticText). Texts
// not drawn for a while are let go once the cache grows past a few hundred.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/Painter.h"

namespace tally {

class Log;

class QtPainter : public Painter {
public:
    explicit QtPainter(Log& log);

    // The image the next Begin() paints into; it must outlive the paint.
    void SetTarget(QImage* image) { target_ = image; }
    QImage* Target() const { return target_; }

    void Begin(Color background) override;
    void BeginArea(Color background, const PaintRect& area) override;
    void BeginAreas(Color background, const std::vector<PaintRect>& areas) override;
    void End() override;
    void FillRect(const PaintRect& rect, Color color) override;
    void FillRoundedRect(const PaintRect& rect, float radius, Color color) override;
    void DrawText(const PaintRect& rect, std::string_view text, const TextStyle& style,
                  Color color) override;
    void DrawIcon(const PaintRect& rect, uint32_t codepoint, float size, Color color) override;
    void DrawImage(const PaintRect& rect, int width, int height, const std::uint8_t* rgba,
                   float opacity) override;
    void PushClip(const PaintRect& rect) override;
    void PopClip() override;
    Vec2 MeasureText(std::string_view text, const TextStyle& style, float maxWidth) override;

    static QColor ToQColor(Color color);

private:
    struct Lines {
        std::vector<QString> lines;
        std::vector<float> widths;
    };
    struct FontInfo {
        QFont font;
        std::string key;
        float lineSpacing = 0, ascent = 0, leading = 0;
    };
    struct Shaped {
        std::vector<QStaticText> lines;
        std::vector<float> widths;
        long lastUse = 0;
    };
    const FontInfo& FontFor(const std::string& family, float size, bool bold);
    // The lines of `text` as DrawText lays them out, shaped, from the cache when it has them.
    const Shaped& ShapedFor(std::string_view text, const TextStyle& style, const FontInfo& font,
                            float width, int maxLines);
    void TrimShapedCache();
    // Breaks `text` into the lines it shows at `width` (no limit when <= 0); with `maxLines`
    // > 0 and elision, the last line kept ends in an ellipsis.
    Lines Layout(const QString& text, const TextStyle& style, const QFont& font, float width,
                 int maxLines);

    Log* log_;
    QImage* target_ = nullptr;
    QPainter painter_;
    int clipDepth_ = 0;
    std::vector<QRectF> areas_;  // the areas of this paint; empty: the whole image
    std::map<std::string, FontInfo> fonts_;
    std::unordered_map<std::string, Shaped> shaped_;
    std::unordered_map<std::string, Vec2> measured_;
    long paintNumber_ = 0;
    std::map<int, QFont> iconFonts_;
    std::map<std::string, std::string> resolvedFamilies_;
};

}  // namespace tally
