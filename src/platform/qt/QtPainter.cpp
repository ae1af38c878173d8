#include "platform/qt/QtPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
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
    target_->fill(ToQColor(background));
    painter_.begin(target_);
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    painter_.setPen(Qt::NoPen);
    clipDepth_ = 0;
}

void QtPainter::BeginArea(Color background, const PaintRect& area) {
    if (!target_ || target_->isNull()) return;
    painter_.begin(target_);
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    painter_.setPen(Qt::NoPen);
    painter_.setClipRect(ToQRect(area));
    // The area starts from the background, as the whole image does in Begin().
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.fillRect(ToQRect(area), ToQColor(background));
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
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
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(ToQColor(color));
    painter_.drawRoundedRect(ToQRect(rect), r, r);
    painter_.setBrush(Qt::NoBrush);
}

const QFont& QtPainter::FontFor(const std::string& family, float size, bool bold) {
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
    QFont font(QString::fromStdString(resolved->second));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return fonts_.emplace(key, font).first->second;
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
    const QFont& font = FontFor(style.fontFamily, style.fontSize, style.bold);
    QFontMetricsF fm(font);
    float lineHeight = static_cast<float>(fm.lineSpacing());
    int maxLines = 0;
    if (style.wrap && style.elide)
        maxLines = std::max(1, static_cast<int>(std::floor((rect.height + 1) / lineHeight)));
    Lines laid = Layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), style,
                        font, rect.width, maxLines);
    float total = laid.lines.size() * lineHeight - static_cast<float>(fm.leading());
    int column = static_cast<int>(style.alignment) % 3;
    int row = static_cast<int>(style.alignment) / 3;
    float top = rect.y;
    if (row == 1) top += (rect.height - total) / 2;
    if (row == 2) top += rect.height - total;
    painter_.setFont(font);
    painter_.setPen(ToQColor(color));
    for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        float x = rect.x;
        if (column == 1) x += (rect.width - laid.widths[i]) / 2;
        if (column == 2) x += rect.width - laid.widths[i];
        float baseline = top + i * lineHeight + static_cast<float>(fm.ascent());
        painter_.drawText(QPointF(x, baseline), laid.lines[i]);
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
    const QFont& font = FontFor(style.fontFamily, style.fontSize, style.bold);
    QFontMetricsF fm(font);
    TextStyle measured = style;
    measured.elide = false;
    Lines laid = Layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                        measured, font, style.wrap ? maxWidth : 0, 0);
    float width = 0;
    for (float w : laid.widths) width = std::max(width, w);
    float height =
        laid.lines.size() * static_cast<float>(fm.lineSpacing()) - static_cast<float>(fm.leading());
    return {width, height};
}

}  // namespace tally
