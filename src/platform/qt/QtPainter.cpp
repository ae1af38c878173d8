#include "platform/qt/QtPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRegion>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/qt/QtFonts.h"

namespace tally {

namespace {

QRectF ToQRect(const PaintRect& r) {
    return QRectF(r.x, r.y, r.width, r.height);
}

float Unit(float v) {
    return v >= 0 && v <= 1 ? v : (v > 1 ? 1.f : 0.f);
}

}  // namespace

QtPainter::QtPainter(Log& log) : log_(&log) {}

QColor QtPainter::ToQColor(Color c) {
    return QColor::fromRgbF(Unit(c.r), Unit(c.g), Unit(c.b), Unit(c.a));
}

void QtPainter::Begin(Color background) {
    if (!target_ || target_->isNull()) return;
    ++paintNumber_;
    target_->fill(ToQColor(background));
    painter_.begin(target_);
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    painter_.setPen(Qt::NoPen);
    clipDepth_ = 0;
    areas_.clear();
}

void QtPainter::BeginArea(Color background, const PaintRect& area) {
    BeginAreas(background, {area});
}

void QtPainter::BeginAreas(Color background, const std::vector<PaintRect>& areas) {
    if (areas.empty()) return Begin(background);
    if (!target_ || target_->isNull()) return;
    ++paintNumber_;
    painter_.begin(target_);
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    painter_.setPen(Qt::NoPen);
    // The areas start from the background, as the whole image does in Begin().
    QRegion clip;
    areas_.clear();
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    for (const PaintRect& area : areas) {
        areas_.push_back(ToQRect(area));
        clip += ToQRect(area).toAlignedRect();
        painter_.fillRect(ToQRect(area), ToQColor(background));
    }
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.setClipRegion(clip);
    clipDepth_ = 0;
}

void QtPainter::End() {
    while (clipDepth_ > 0) PopClip();
    if (painter_.isActive()) painter_.end();
}

void QtPainter::FillRect(const PaintRect& rect, Color color) {
    if (!painter_.isActive()) return;
    painter_.fillRect(ToQRect(rect), ToQColor(color));
}

void QtPainter::FillRoundedRect(const PaintRect& rect, float radius, Color color) {
    if (!painter_.isActive()) return;
    float r = std::clamp(radius, 0.f, std::min(rect.width, rect.height) / 2);
    // An area paint that sees none of the corners (a text's area on a big card) sees a plain
    // rectangle: fill the parts in the areas instead of rasterizing the whole shape.
    if (!areas_.empty() && clipDepth_ == 0) {
        QRectF shape = ToQRect(rect);
        QRectF middle = shape.adjusted(r, 0, -r, 0), band = shape.adjusted(0, r, 0, -r);
        bool cornersUnseen = true;
        for (const QRectF& area : areas_) {
            QRectF seen = area.intersected(shape);
            if (seen.isEmpty()) continue;
            if (!middle.contains(seen) && !band.contains(seen)) cornersUnseen = false;
        }
        if (cornersUnseen) {
            for (const QRectF& area : areas_) {
                QRectF seen = area.intersected(shape);
                if (!seen.isEmpty()) painter_.fillRect(seen, ToQColor(color));
            }
            return;
        }
    }
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(ToQColor(color));
    painter_.drawRoundedRect(ToQRect(rect), r, r);
    painter_.setBrush(Qt::NoBrush);
}

const QtPainter::FontInfo& QtPainter::FontFor(const std::string& family, float size, bool bold) {
    int pixels = std::clamp(static_cast<int>(std::lround(size)), 1, 1000);
    std::string key = family + '|' + std::to_string(pixels) + (bold ? "|b" : "|r");
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    auto resolved = resolvedFamilies_.find(family);
    if (resolved == resolvedFamilies_.end()) {
        std::string use = family;
        if (!QtFonts::HasFamily(family)) {
            use = QtFonts::DefaultTextFamily();
            log_->Warning("Font '" + family + "' is not installed; drawing with '" + use +
                          "' instead");
        }
        resolved = resolvedFamilies_.emplace(family, use).first;
    }
    FontInfo info;
    info.font = QFont(QString::fromStdString(resolved->second));
    info.font.setPixelSize(pixels);
    info.font.setBold(bold);
    info.font.setStyleStrategy(QFont::PreferAntialias);
    QFontMetricsF fm(info.font);
    info.lineSpacing = static_cast<float>(fm.lineSpacing());
    info.ascent = static_cast<float>(fm.ascent());
    info.leading = static_cast<float>(fm.leading());
    info.key = key;
    return fonts_.emplace(key, std::move(info)).first->second;
}

namespace {

std::string CacheKey(std::string_view text, const TextStyle& style, const std::string& fontKey,
                     float width, int maxLines) {
    std::string key = fontKey;
    key += '|';
    key += std::to_string(std::lround(width * 64));
    key += style.wrap ? 'w' : '-';
    key += style.elide ? 'e' : '-';
    key += std::to_string(maxLines);
    key += '|';
    key += text;
    return key;
}

constexpr std::size_t kShapedCacheSize = 400;

}  // namespace

const QtPainter::Shaped& QtPainter::ShapedFor(std::string_view text, const TextStyle& style,
                                              const FontInfo& font, float width, int maxLines) {
    std::string key = CacheKey(text, style, font.key, width, maxLines);
    auto it = shaped_.find(key);
    if (it == shaped_.end()) {
        if (shaped_.size() >= kShapedCacheSize) TrimShapedCache();
        Lines laid = Layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                            style, font.font, width, maxLines);
        Shaped shaped;
        for (const QString& line : laid.lines) {
            QStaticText st(line);
            st.setTextFormat(Qt::PlainText);
            // Each line reads in the direction of its first strong letter: Arabic from the
            // right, a Latin name from the left, whatever the interface's direction.
            QTextOption option = st.textOption();
            option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            st.setTextOption(option);
            st.prepare(painter_.isActive() ? painter_.deviceTransform() : QTransform(), font.font);
            shaped.lines.push_back(std::move(st));
        }
        shaped.widths = std::move(laid.widths);
        it = shaped_.emplace(std::move(key), std::move(shaped)).first;
    }
    it->second.lastUse = paintNumber_;
    return it->second;
}

void QtPainter::TrimShapedCache() {
    // Keep what the last two paints drew; if that is still too much, start afresh.
    for (auto it = shaped_.begin(); it != shaped_.end();)
        it = it->second.lastUse + 1 < paintNumber_ ? shaped_.erase(it) : std::next(it);
    if (shaped_.size() >= kShapedCacheSize) shaped_.clear();
    if (measured_.size() >= kShapedCacheSize) measured_.clear();
}

QtPainter::Lines QtPainter::Layout(const QString& text, const TextStyle& style, const QFont& font,
                                   float width, int maxLines) {
    QFontMetricsF fm(font);
    Lines out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (!style.wrap || width <= 0 || fm.horizontalAdvance(paragraph) <= width) {
            out.lines.push_back(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            out.lines.push_back(paragraph.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
    }
    if (maxLines > 0 && static_cast<int>(out.lines.size()) > maxLines) {
        QString rest;
        for (std::size_t i = maxLines - 1; i < out.lines.size(); ++i)
            rest += out.lines[i] + QLatin1Char(' ');
        out.lines.resize(maxLines);
        out.lines.back() =
            style.elide ? fm.elidedText(rest.trimmed() + QChar(0x2026), Qt::ElideRight, width)
                        : out.lines.back();
    }
    for (QString& line : out.lines) {
        if (style.elide && width > 0 && fm.horizontalAdvance(line) > width)
            line = fm.elidedText(line, Qt::ElideRight, width);
        out.widths.push_back(static_cast<float>(fm.horizontalAdvance(line)));
    }
    return out;
}

void QtPainter::DrawText(const PaintRect& rect, std::string_view text, const TextStyle& style,
                         Color color) {
    if (!painter_.isActive() || text.empty()) return;
    const FontInfo& font = FontFor(style.fontFamily, style.fontSize, style.bold);
    float lineHeight = font.lineSpacing;
    int maxLines = 0;
    if (style.wrap && style.elide)
        maxLines = std::max(1, static_cast<int>(std::floor((rect.height + 1) / lineHeight)));
    const Shaped& laid = ShapedFor(text, style, font, rect.width, maxLines);
    float total = laid.lines.size() * lineHeight - font.leading;
    int column = static_cast<int>(style.alignment) % 3;
    int row = static_cast<int>(style.alignment) / 3;
    float top = rect.y;
    if (row == 1) top += (rect.height - total) / 2;
    if (row == 2) top += rect.height - total;
    painter_.setFont(font.font);
    painter_.setPen(ToQColor(color));
    for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        float x = rect.x;
        if (column == 1) x += (rect.width - laid.widths[i]) / 2;
        if (column == 2) x += rect.width - laid.widths[i];
        painter_.drawStaticText(QPointF(x, top + i * lineHeight), laid.lines[i]);
    }
    painter_.setPen(Qt::NoPen);
}

void QtPainter::DrawImage(const PaintRect& rect, int width, int height, const std::uint8_t* rgba,
                          float opacity) {
    if (!painter_.isActive() || !rgba || width <= 0 || height <= 0) return;
    const QImage image(rgba, width, height, width * 4, QImage::Format_RGBA8888);
    const qreal before = painter_.opacity();
    painter_.setOpacity(before * opacity);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.drawImage(QRectF(rect.x, rect.y, rect.width, rect.height), image);
    painter_.setOpacity(before);
}

void QtPainter::DrawIcon(const PaintRect& rect, uint32_t codepoint, float size, Color color) {
    if (!painter_.isActive() || size <= 0) return;
    int pixels = std::clamp(static_cast<int>(std::lround(size)), 1, 2000);
    auto it = iconFonts_.find(pixels);
    if (it == iconFonts_.end()) {
        QFont created(QString::fromStdString(QtFonts::IconFamily()));
        created.setPixelSize(pixels);
        it = iconFonts_.emplace(pixels, created).first;
    }
    const QFont& font = it->second;
    char32_t cp = codepoint;
    QString glyph = QString::fromUcs4(&cp, 1);
    // Centre the glyph's em box: the icon font draws each icon inside its em square.
    QFontMetricsF fm(font);
    float advance = static_cast<float>(fm.horizontalAdvance(glyph));
    float emTop = rect.y + (rect.height - size) / 2;
    float ascentShare = static_cast<float>(fm.ascent() / (fm.ascent() + fm.descent()));
    float baseline = emTop + size * ascentShare;
    painter_.setFont(font);
    painter_.setPen(ToQColor(color));
    painter_.drawText(QPointF(rect.x + (rect.width - advance) / 2, baseline), glyph);
    painter_.setPen(Qt::NoPen);
}

void QtPainter::PushClip(const PaintRect& rect) {
    if (!painter_.isActive()) return;
    painter_.save();
    ++clipDepth_;
    painter_.setClipRect(ToQRect(rect), Qt::IntersectClip);
}

void QtPainter::PopClip() {
    if (!painter_.isActive() || clipDepth_ == 0) return;
    --clipDepth_;
    painter_.restore();
}

Vec2 QtPainter::MeasureText(std::string_view text, const TextStyle& style, float maxWidth) {
    const FontInfo& font = FontFor(style.fontFamily, style.fontSize, style.bold);
    TextStyle measured = style;
    measured.elide = false;
    float width = style.wrap ? maxWidth : 0;
    std::string key = CacheKey(text, measured, font.key, width, 0);
    if (auto it = measured_.find(key); it != measured_.end()) return it->second;
    if (measured_.size() >= kShapedCacheSize) measured_.clear();
    Lines laid = Layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                        measured, font.font, width, 0);
    float widest = 0;
    for (float w : laid.widths) widest = std::max(widest, w);
    Vec2 size{widest, laid.lines.size() * font.lineSpacing - font.leading};
    measured_.emplace(std::move(key), size);
    return size;
}

}  // namespace tally
