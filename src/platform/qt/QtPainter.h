#pragma once
// QtPainter: the toolkit's Painter over QPainter, drawing into a QImage. Coordinates are
// layout units; the image's device pixel ratio scales them to pixels (a 2x image of a
// 390x844 screen is 780x1688 pixels). Antialiased. Fonts are looked up by family once; a
// family Qt does not have is replaced by the default text font with one warning.
// Shaped text is kept: a text drawn or measured again with the same font, size, width and
// wrapping is neither broken into lines nor shaped again. A line is shaped once (a QTextLayout)
// for its width, its ink and, at whole pixel ratios, for drawing it from its glyph runs, which
// there give the pixels a QStaticText of it gives; at other ratios it is drawn as a QStaticText.
// Texts not drawn for a while are let go once the cache grows past a few hundred.
// What is drawn again the same way is drawn from pictures (QtPainterCache): a rounded
// rectangle on whole device pixels from its four rasterized corners and plain fills between
// them; an icon glyph and a line of text over a plain opaque colour from a picture of it made
// on that colour at the same sub-pixel position (QtPainterBackdrops knows where the paint left
// one), a large icon Qt fills as an outline also from a picture on a clear ground.
// A picture is made when the same thing is drawn in two paints running, so a text that changes
// every paint (a clock, a meter) or a colour that fades is drawn directly and never fills the
// cache.
// A whole-screen paint clears to the background only when its first fill does not cover the
// image anyway.
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/qt/QtPainterBackdrops.h"
#include "platform/qt/QtPainterCache.h"
#include "ui/Painter.h"

namespace tally {

class Log;

class QtPainter : public Painter {
public:
    explicit QtPainter(Log& log);

    // The image the next Begin() paints into; it must outlive the paint (or, kept open, until
    // the target changes or the painter goes). Lets go of the image painted so far.
    void SetTarget(QImage* image);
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
    void PrepareText(const PaintRect& rect, std::string_view text, const TextStyle& style) override;
    std::optional<PaintRect> LastTextInk() const override { return lastTextInk_; }

    static QColor ToQColor(Color color);

    // On: the QPainter stays open on the target between paints (opening it costs about as much
    // as a small paint's drawing after the loop slept); the target must then not be replaced
    // or destroyed without SetTarget() first. A copy of the image taken between paints keeps
    // its pixels: the next paint reopens on a copy of its own. Off by default.
    void SetKeepOpen(bool on);
    void SetCaching(bool on);
    bool Caching() const { return caching_; }
    const QtPainterCache& Cache() const { return cache_; }
    // Lines of text and icons drawn from pictures, and drawn directly, since the start.
    long GlyphRunsFromPictures() const { return runsFromPictures_; }
    long GlyphRunsDrawn() const { return runsDrawn_; }
    // The byte budget of the pictures kept: the connected main screen at pixel ratio 3 takes
    // about 4 MiB of it.
    static constexpr std::size_t kCacheBytes = 6u << 20;

private:
    struct Lines {
        std::vector<QString> lines;
        std::vector<float> widths;
    };
    // One line of text shaped once: its width for fitting it and its glyphs for drawing it.
    struct LineShape {
        float advance = 0;
        std::shared_ptr<QTextLayout> layout;  // laid out as QStaticText lays out a line
    };
    struct FontInfo {
        QFont font;
        std::string key;
        float lineSpacing = 0, ascent = 0, leading = 0;
        mutable std::unordered_map<QString, LineShape> lines;  // of lines shaped lately
    };
    struct Shaped {
        // At a whole pixel ratio each line is drawn from its glyphs (the same pixels as a
        // QStaticText of it there); at others, as a QStaticText.
        std::vector<QList<QGlyphRun>> runs;
        std::vector<QStaticText> lines;
        std::vector<float> widths;
        std::vector<QRectF> inks;       // where each line can put ink, from its top-left
        std::vector<QRectF> glyphInks;  // the same without the line's own box: its glyphs
        std::string key;
        long lastUse = 0;
    };
    const FontInfo& FontFor(const std::string& family, float size, bool bold);
    // Whether ink within `ink` (layout units) falls outside every area of this area paint.
    bool OutsideAreas(const QRectF& ink) const;
    // The lines a text wrapped and elided at `height` may take in DrawText (0: no limit).
    static int MaxLines(const TextStyle& style, const FontInfo& font, float height);
    // The lines of `text` as DrawText lays them out, shaped, from the cache when it has them.
    const Shaped& ShapedFor(std::string_view text, const TextStyle& style, const FontInfo& font,
                            float width, int maxLines);
    void TrimShapedCache();
    // Draws line `line` of `laid` with its top-left at `at`, in the painter's pen.
    static void DrawLine(QPainter& painter, const Shaped& laid, std::size_t line, QPointF at);
    void UseFont(const QFont& font);  // sets it on the painter unless it is already
    // Where line `line` of `laid` starts in `rect` for the style's alignment.
    static QPointF LineOrigin(const PaintRect& rect, const Shaped& laid, const FontInfo& font,
                              const TextStyle& style, std::size_t line);
    // Notes the ink box of `laid` in `rect` for LastTextInk.
    void NoteInk(const PaintRect& rect, const Shaped& laid, const FontInfo& font,
                 const TextStyle& style);
    // Starts the paint Begin() put off, with the clear to the background unless the first
    // thing drawn covers the image; false when no paint is open.
    bool Painting(bool coversImage = false);
    // Opens the QPainter on the target, or reuses the one kept open, with a fresh state.
    void OpenPainter();
    // Ends the QPainter kept open when the target was copied since (or changed): painting on
    // would change the copy's pixels too. Before anything writes to the target.
    void LetGoIfShared();
    double Ratio() const { return target_ ? target_->devicePixelRatio() : 1.0; }
    // `rect` in device pixels when its edges lie on whole pixels.
    bool OnDevicePixels(const PaintRect& rect, QRect& device) const;
    // True when `key` was drawn in this paint or the last one (it is worth a picture); else
    // notes it.
    bool SeenBefore(const std::string& key);
    bool DrawCachedRoundedRect(const PaintRect& rect, float radius, const QColor& color);
    // The device pixels `rect` touches, and those it covers wholly.
    QRect DeviceBounds(const PaintRect& rect) const;
    QRect DeviceInterior(const PaintRect& rect) const;
    // A fill within `bounds` that leaves `solid` (less `holes`) one colour, for the backdrops.
    void NoteFill(const QRect& bounds, const QRect& solid, const QColor& color,
                  std::vector<QRect> holes = {});
    // Where the corners of a rounded rectangle on `device` with `radius` (device pixels) are
    // not its plain colour.
    static std::vector<QRect> CornerHoles(const QRect& device, double radius);
    // A fill of whole device pixels (inside DevicePixels).
    void FillDevicePixels(const QRect& rect, const QColor& color);
    // Draws from the cache what `draw` paints when handed a painter and the point where the
    // layout-unit point `at` falls in a picture; `ink()` (relative to `at`) bounds what it
    // paints; `outlines`: it is glyphs Qt fills as outlines. False when there is no picture
    // yet (the caller draws directly).
    template <class Ink, class Draw>
    bool DrawCached(std::string& key, QPointF at, bool outlines, Ink&& ink, Draw&& draw);
    // Breaks `text` into the lines it shows at `width` (no limit when <= 0); with `maxLines`
    // > 0 and elision, the last line kept ends in an ellipsis.
    Lines Layout(const QString& text, const TextStyle& style, const FontInfo& font, float width,
                 int maxLines);
    // The width of one line of text in `font`, shaped once while it is in use.
    static float Advance(const FontInfo& font, const QString& line);
    static const LineShape& ShapeLine(const FontInfo& font, const QString& line);

    Log* log_;
    QImage* target_ = nullptr;
    QPainter painter_;
    int clipDepth_ = 0;
    bool caching_ = true;
    long runsFromPictures_ = 0;
    long runsDrawn_ = 0;
    bool beginPending_ = false;
    bool open_ = false;  // a paint is open (the QPainter may be active without one)
    // The font last set on the painter, one of those kept below (fonts_, iconFonts_), which
    // live as long as this painter; null when unknown.
    const QFont* fontInPainter_ = nullptr;
    std::optional<PaintRect> lastTextInk_;  // of the last DrawText or PrepareText
    bool keepOpen_ = false;
    QColor background_;
    double cacheRatio_ = 0;
    QtPainterCache cache_{kCacheBytes};
    QtPainterBackdrops backdrops_;
    std::vector<QRect> clips_;  // the clips pushed, in device pixels, each within the last
    std::unordered_map<std::string, long> seen_;  // keys drawn once, with the paint
    std::vector<QRectF> areas_;                   // the areas of this paint; empty: the whole image
    std::map<std::string, FontInfo> fonts_;
    std::unordered_map<std::string, Shaped> shaped_;
    std::unordered_map<std::string, Vec2> measured_;
    long paintNumber_ = 0;
    struct IconFont {
        QFont font;
        float ascentShare = 0;
        struct Glyph {
            float advance = 0;
            QRectF ink;  // from the point on the baseline where it is drawn
        };
        std::unordered_map<uint32_t, Glyph> glyphs;
    };
    std::map<int, IconFont> iconFonts_;
    std::map<std::string, std::string> resolvedFamilies_;
};

}  // namespace tally
