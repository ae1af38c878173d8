#include "platform/qt/QtPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRegion>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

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

constexpr QPainter::RenderHints kHints =
    QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

// Draws in device pixels while it lives: the painter's own transform is only the pixel ratio.
// Pictures are copied pixel for pixel then, so smoothing is off (with it on, Qt blends every
// picture through its general span path, tall ones on its thread pool).
class DevicePixels {
public:
    DevicePixels(QPainter& painter, double ratio) : painter_(painter) {
        painter_.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    ~DevicePixels() {
        painter_.setWorldTransform(QTransform());
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

private:
    QPainter& painter_;
};

// A picture's colour, and the pixel ratio it was made at.
void AppendColor(std::string& key, const QColor& color, double ratio) {
    key += '|';
    key += std::to_string(color.rgba64());
    key += '@';
    key += std::to_string(std::lround(ratio * 1000));
}

// Keys drawn once are forgotten past this many.
constexpr std::size_t kSeenKeys = 1024;

}  // namespace

QtPainter::QtPainter(Log& log) : log_(&log) {}

QColor QtPainter::ToQColor(Color c) {
    return QColor::fromRgbF(Unit(c.r), Unit(c.g), Unit(c.b), Unit(c.a));
}

void QtPainter::SetTarget(QImage* image) {
    if (painter_.isActive()) painter_.end();
    open_ = false;
    beginPending_ = false;
    target_ = image;
}

void QtPainter::SetKeepOpen(bool on) {
    keepOpen_ = on;
    if (!on && !open_ && painter_.isActive()) painter_.end();
}

void QtPainter::LetGoIfShared() {
    // Reopened, the painter detaches the image, so the copy keeps what it showed. (Qt copies
    // an image being painted deeply anyway; a copy made another way must not change either.)
    if (painter_.isActive() && (painter_.device() != target_ || !target_->isDetached()))
        painter_.end();
}

void QtPainter::OpenPainter() {
    LetGoIfShared();
    if (!painter_.isActive()) {
        painter_.begin(target_);
        fontInPainter_ = nullptr;
    } else {
        // The state a fresh QPainter starts with, as far as this painter changes it. The clip
        // goes with its data: the raster engine keeps a clip switched off as data marked
        // disabled, and a region of several rectangles set later would reuse it and stay off.
        painter_.setClipRegion(QRegion(), Qt::NoClip);
        painter_.setClipping(false);
        painter_.setWorldTransform(QTransform());
        painter_.setOpacity(1);
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_.setBrush(Qt::NoBrush);
        painter_.setRenderHints(painter_.renderHints(), false);
    }
    painter_.setRenderHints(kHints);
    painter_.setPen(Qt::NoPen);
    open_ = true;
}

void QtPainter::SetCaching(bool on) {
    caching_ = on;
    if (!on) {
        cache_.Clear();
        seen_.clear();
    }
}

void QtPainter::Begin(Color background) {
    if (!target_ || target_->isNull()) return;
    LetGoIfShared();
    ++paintNumber_;
    if (cacheRatio_ != Ratio()) {
        cache_.Clear();
        seen_.clear();
        cacheRatio_ = Ratio();
    }
    clipDepth_ = 0;
    areas_.clear();
    background_ = ToQColor(background);
    beginPending_ = true;
    backdrops_.Clear();
    clips_.clear();
}

bool QtPainter::Painting(bool coversImage) {
    if (open_) return true;
    if (!beginPending_) return false;
    beginPending_ = false;
    if (!coversImage) target_->fill(background_);
    OpenPainter();
    if (!coversImage) NoteFill(target_->rect(), target_->rect(), background_);
    return true;
}

QRect QtPainter::DeviceBounds(const PaintRect& rect) const {
    const double ratio = Ratio();
    const QRectF device(rect.x * ratio, rect.y * ratio, rect.width * ratio, rect.height * ratio);
    if (!(std::abs(device.left()) < 1e6 && std::abs(device.top()) < 1e6 &&
          std::abs(device.right()) < 1e6 && std::abs(device.bottom()) < 1e6))
        return target_ ? target_->rect() : QRect();
    return device.toAlignedRect();
}

QRect QtPainter::DeviceInterior(const PaintRect& rect) const {
    const double ratio = Ratio();
    const double l = std::ceil(rect.x * ratio - 1e-3), t = std::ceil(rect.y * ratio - 1e-3);
    const double r = std::floor((rect.x + rect.width) * ratio + 1e-3);
    const double b = std::floor((rect.y + rect.height) * ratio + 1e-3);
    if (!(r > l && b > t && std::abs(l) < 1e6 && std::abs(t) < 1e6 && std::abs(r) < 1e6 &&
          std::abs(b) < 1e6))
        return QRect();
    return QRect(QPoint(static_cast<int>(l), static_cast<int>(t)),
                 QPoint(static_cast<int>(r) - 1, static_cast<int>(b) - 1));
}

void QtPainter::NoteFill(const QRect& bounds, const QRect& solid, const QColor& color,
                         std::vector<QRect> holes) {
    if (!caching_) return;
    backdrops_.Covered(bounds);
    if (color.alpha() != 255) return;
    backdrops_.Solid(clips_.empty() ? solid : solid & clips_.back(), color.rgba64().toArgb32(),
                     std::move(holes));
}

bool QtPainter::OnDevicePixels(const PaintRect& rect, QRect& device) const {
    const double ratio = Ratio();
    const double edges[4] = {rect.x * ratio, rect.y * ratio, (rect.x + rect.width) * ratio,
                             (rect.y + rect.height) * ratio};
    long whole[4];
    for (int i = 0; i < 4; ++i) {
        if (!(std::abs(edges[i]) < 1e6)) return false;
        whole[i] = std::lround(edges[i]);
        if (std::abs(edges[i] - static_cast<double>(whole[i])) > 1e-3) return false;
    }
    device = QRect(QPoint(static_cast<int>(whole[0]), static_cast<int>(whole[1])),
                   QPoint(static_cast<int>(whole[2]) - 1, static_cast<int>(whole[3]) - 1));
    return true;
}

std::vector<QRect> QtPainter::CornerHoles(const QRect& device, double radius) {
    // Each corner's antialiased arc lies in a staircase of strips: near the edge the arc
    // reaches far in, further from it hardly at all.
    std::vector<QRect> holes;
    if (radius <= 0) return holes;
    const int corner =
        std::min({static_cast<int>(std::ceil(radius)) + 1, device.width(), device.height()});
    constexpr int kStrips = 4;
    const int strip = std::max(1, (corner + kStrips - 1) / kStrips);
    for (int from = 0; from < corner; from += strip) {
        const double rise = std::max(0.0, radius - from);
        const double reach = radius - std::sqrt(std::max(0.0, radius * radius - rise * rise));
        const int deep = std::min(corner, static_cast<int>(std::ceil(reach)) + 1);
        const int rows = std::min(strip, corner - from);
        // The strip along the top and bottom edges, and the same along the sides.
        holes.emplace_back(device.left(), device.top() + from, deep, rows);
        holes.emplace_back(device.right() + 1 - deep, device.top() + from, deep, rows);
        holes.emplace_back(device.left(), device.bottom() + 1 - from - rows, deep, rows);
        holes.emplace_back(device.right() + 1 - deep, device.bottom() + 1 - from - rows, deep,
                           rows);
    }
    return holes;
}

bool QtPainter::SeenBefore(const std::string& key) {
    // Drawn in this paint or the last one: it is likely to be drawn again. A text that
    // changes often (a meter, a clock) comes back to an old value only now and then.
    auto [it, fresh] = seen_.try_emplace(key, paintNumber_);
    if (!fresh) {
        if (it->second + 1 >= paintNumber_) {
            seen_.erase(it);
            return true;
        }
        it->second = paintNumber_;
        return false;
    }
    if (seen_.size() > kSeenKeys) {
        // Forget what earlier paints drew once; keep this paint's.
        for (auto at = seen_.begin(); at != seen_.end();)
            at = at->second < paintNumber_ ? seen_.erase(at) : std::next(at);
        if (seen_.size() > kSeenKeys) seen_.clear();
    }
    return false;
}

void QtPainter::BeginArea(Color background, const PaintRect& area) {
    BeginAreas(background, {area});
}

void QtPainter::BeginAreas(Color background, const std::vector<PaintRect>& areas) {
    if (areas.empty()) return Begin(background);
    if (!target_ || target_->isNull()) return;
    LetGoIfShared();
    ++paintNumber_;
    if (cacheRatio_ != Ratio()) {
        cache_.Clear();
        seen_.clear();
        cacheRatio_ = Ratio();
    }
    beginPending_ = false;
    OpenPainter();
    // The areas start from the background, as the whole image does in Begin(). Each is widened
    // to whole device pixels: at a fractional ratio an area's edge cuts through a pixel, which
    // must be painted whole (cleared, then covered by what lies there), or the blend of the
    // old pixel with a partial fill shows as a dark line along the area's side.
    const double ratio = Ratio();
    QRegion clip;
    areas_.clear();
    backdrops_.Clear();
    clips_.clear();
    for (const PaintRect& area : areas) {
        const QRect pixels = DeviceBounds(area);
        areas_.emplace_back(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio,
                            pixels.height() / ratio);
        clip += pixels;
    }
    {
        DevicePixels onPixels(painter_, ratio);
        painter_.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect& pixels : clip) {
            painter_.fillRect(pixels, ToQColor(background));
            NoteFill(pixels, pixels, ToQColor(background));
        }
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_.setClipRegion(clip);
    }
    clipDepth_ = 0;
}

void QtPainter::End() {
    if (std::exchange(beginPending_, false)) target_->fill(background_);  // nothing was drawn
    while (clipDepth_ > 0) PopClip();
    open_ = false;
    if (painter_.isActive() && !keepOpen_) painter_.end();
}

void QtPainter::FillRect(const PaintRect& rect, Color color) {
    if (!open_ && !beginPending_) return;
    const QColor c = ToQColor(color);
    QRect device;
    const bool onPixels = OnDevicePixels(rect, device);
    // A first fill that covers every pixel makes the clear to the background needless.
    Painting(c.alpha() == 255 && onPixels && device.contains(target_->rect()));
    NoteFill(DeviceBounds(rect), DeviceInterior(rect), c);
    if (onPixels && c.alpha() < 255) {
        DevicePixels pixels(painter_, Ratio());
        return FillDevicePixels(device, c);
    }
    painter_.fillRect(ToQRect(rect), c);
}

void QtPainter::FillRoundedRect(const PaintRect& rect, float radius, Color color) {
    if (!Painting()) return;
    float r = std::clamp(radius, 0.f, std::min(rect.width, rect.height) / 2);
    if (caching_)
        NoteFill(DeviceBounds(rect), DeviceInterior(rect), ToQColor(color),
                 CornerHoles(DeviceBounds(rect), r * Ratio()));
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
    if (caching_ && DrawCachedRoundedRect(rect, r, ToQColor(color))) return;
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(ToQColor(color));
    painter_.drawRoundedRect(ToQRect(rect), r, r);
    painter_.setBrush(Qt::NoBrush);
}

bool QtPainter::DrawCachedRoundedRect(const PaintRect& rect, float radius, const QColor& color) {
    // On whole device pixels a rounded rectangle is its four corners, each the same as a
    // corner of any other rounded rectangle with that radius, and plain fills between them.
    QRect device;
    if (radius <= 0 || !OnDevicePixels(rect, device)) return false;
    const double ratio = Ratio(), pixelRadius = radius * ratio;
    const int corner = static_cast<int>(std::ceil(pixelRadius - 1e-3));
    if (corner <= 0 || corner > 512 || 2 * corner > device.width() || 2 * corner > device.height())
        return false;
    // Drawn in layout units at the pixel ratio, as the shape itself would be: Qt flattens the
    // arcs in the units it is given.
    auto raster = [&](int width, int height) {
        QImage shape(width, height, QImage::Format_ARGB32_Premultiplied);
        shape.setDevicePixelRatio(ratio);
        shape.fill(Qt::transparent);
        QPainter p(&shape);
        p.setRenderHints(kHints);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(0, 0, width / ratio, height / ratio), radius, radius);
        p.end();
        shape.setDevicePixelRatio(1);
        return shape;
    };
    const std::string radiusKey = std::to_string(std::lround(pixelRadius * 1024));
    if (device.width() - 2 * corner < 2 || device.height() - 2 * corner < 2) {
        // Round ends that meet (a dot, a pill): Qt draws those arcs a little differently from
        // the corners of a longer shape, so the picture is of the whole shape.
        if (device.width() > 256 || device.height() > 256) return false;
        std::string key = "shape|" + std::to_string(device.width()) + 'x' +
                          std::to_string(device.height()) + '|' + radiusKey;
        AppendColor(key, color, ratio);
        const QImage* shape = cache_.Find(key);
        if (!shape) {
            if (!SeenBefore(key)) return false;
            shape = &cache_.Insert(key, raster(device.width(), device.height()));
        }
        DevicePixels pixels(painter_, ratio);
        painter_.drawImage(device.topLeft(), *shape);
        return true;
    }
    std::string key = "corners|" + radiusKey;
    AppendColor(key, color, ratio);
    const QImage* corners = cache_.Find(key);
    if (!corners) {
        if (!SeenBefore(key)) return false;
        // The shape is wide enough that each quarter shows one corner and nothing of the
        // others, as in the rectangle drawn.
        corners = &cache_.Insert(key, raster(2 * corner + 2, 2 * corner + 2));
    }
    const int side = corners->width(), far = side - corner;
    const int left = device.left(), top = device.top();
    const int right = device.right() + 1 - corner, bottom = device.bottom() + 1 - corner;
    DevicePixels pixels(painter_, ratio);
    painter_.drawImage(QPoint(left, top), *corners, QRect(0, 0, corner, corner));
    painter_.drawImage(QPoint(right, top), *corners, QRect(far, 0, corner, corner));
    painter_.drawImage(QPoint(left, bottom), *corners, QRect(0, far, corner, corner));
    painter_.drawImage(QPoint(right, bottom), *corners, QRect(far, far, corner, corner));
    const int between = device.width() - 2 * corner;
    if (between > 0) {
        FillDevicePixels(QRect(left + corner, top, between, corner), color);
        FillDevicePixels(QRect(left + corner, bottom, between, corner), color);
    }
    if (device.height() > 2 * corner)
        FillDevicePixels(QRect(left, top + corner, device.width(), device.height() - 2 * corner),
                         color);
    return true;
}

void QtPainter::FillDevicePixels(const QRect& rect, const QColor& color) {
    if (color.alpha() == 255) return painter_.fillRect(rect, color);
    // Qt blends a translucent fill of more than about a hundred rows on its thread pool, whose
    // wake-ups cost more than the blend: bands of fewer rows stay on this thread.
    constexpr int kBand = 64;
    for (int y = rect.top(); y <= rect.bottom(); y += kBand)
        painter_.fillRect(
            QRect(rect.left(), y, rect.width(), std::min(kBand, rect.bottom() + 1 - y)), color);
}

template <class Ink, class Draw>
bool QtPainter::DrawCached(std::string& key, QPointF at, bool outlines, Ink&& ink, Draw&& draw) {
    const double ratio = Ratio();
    const double deviceX = at.x() * ratio, deviceY = at.y() * ratio;
    // Off the image's top or left Qt rounds positions the other way: drawn directly.
    if (!(deviceX >= 0 && deviceY >= 0 && deviceX < 1e6 && deviceY < 1e6)) {
        backdrops_.Clear();
        return false;
    }
    const double wholeX = std::floor(deviceX), wholeY = std::floor(deviceY);
    const QRectF bounds = ink();
    const int left = static_cast<int>(std::floor(bounds.left() * ratio)) - 2;
    const int top = static_cast<int>(std::floor(bounds.top() * ratio)) - 2;
    const int right = static_cast<int>(std::ceil(bounds.right() * ratio)) + 2;
    const int bottom = static_cast<int>(std::ceil(bounds.bottom() * ratio)) + 2;
    const QRect box(static_cast<int>(wholeX) + left, static_cast<int>(wholeY) + top, right - left,
                    bottom - top);
    if (!(right - left <= 4096 && bottom - top <= 4096)) {
        backdrops_.Covered(box);
        return false;
    }
    // The picture is made on the colour it is drawn over, so that it blends as the glyphs do.
    // Outlines (large glyphs) are filled like any shape and blend the same from a picture on
    // a clear ground.
    const std::optional<QRgb> ground = backdrops_.Under(box);
    backdrops_.Covered(box);
    if (!ground && !outlines) return false;
    // Where in its pixel it is drawn, to a 2^32nd: Qt rounds positions to 64ths of a layout
    // unit here and there, so only the same position is sure to give the same pixels.
    key += '|';
    key += std::to_string(static_cast<std::int64_t>(std::ldexp(deviceX - wholeX, 32)));
    key += ',';
    key += std::to_string(static_cast<std::int64_t>(std::ldexp(deviceY - wholeY, 32)));
    key += '|';
    key += ground ? std::to_string(*ground) : std::string("clear");
    const QImage* picture = cache_.Find(key);
    if (!picture) {
        if (!SeenBefore(key)) return false;
        QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(ground ? *ground : 0u);
        QPainter p(&image);
        p.setRenderHints(kHints);
        // The same point and scale as on the screen, shifted by whole pixels only.
        p.setTransform(QTransform(ratio, 0, 0, ratio, -box.left(), -box.top()));
        draw(p, at);
        p.end();
        picture = &cache_.Insert(key, std::move(image));
    }
    DevicePixels pixels(painter_, ratio);
    painter_.drawImage(box.topLeft(), *picture);
    ++runsFromPictures_;
    return true;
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

// The width QStaticText lays a line out in when it has none: no break anywhere.
constexpr qreal kUnboundedWidth = 8388607.0;

// Whole device pixels per layout unit: there glyphs drawn from a QGlyphRun and from a
// QStaticText land on the same sub-pixel positions.
bool WholeRatio(double ratio) {
    return std::abs(ratio - std::round(ratio)) < 1e-9;
}

// Where a line's glyphs can put ink, from its top-left.
QRectF InkOf(const QList<QGlyphRun>& runs) {
    QRectF ink;
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < std::min(glyphs.size(), positions.size()); ++i)
            ink = ink.united(font.boundingRect(glyphs[i]).translated(positions[i]));
    }
    return ink;
}

}  // namespace

const QtPainter::Shaped& QtPainter::ShapedFor(std::string_view text, const TextStyle& style,
                                              const FontInfo& font, float width, int maxLines) {
    const bool fromGlyphs = WholeRatio(Ratio());
    std::string key = CacheKey(text, style, font.key, width, maxLines);
    key += fromGlyphs ? "|g" : "|s";
    auto it = shaped_.find(key);
    if (it == shaped_.end()) {
        if (shaped_.size() >= kShapedCacheSize) TrimShapedCache();
        Lines laid = Layout(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                            style, font, width, maxLines);
        Shaped shaped;
        if (fromGlyphs) {
            for (std::size_t i = 0; i < laid.lines.size(); ++i) {
                const std::shared_ptr<QTextLayout> layout = ShapeLine(font, laid.lines[i]).layout;
                shaped.runs.push_back(layout->glyphRuns());
                const QRectF ink = InkOf(shaped.runs.back());
                QRectF box(0, 0, laid.widths[i], font.lineSpacing);
                // The glyphs sit on the baseline the line's leading may lower; the ink
                // drawn a QStaticText's way covers both.
                const QRectF glyphs = ink.united(ink.translated(0, -font.leading));
                shaped.inks.push_back(box.united(glyphs));
                shaped.glyphInks.push_back(glyphs);
            }
            shaped.widths = std::move(laid.widths);
            shaped.key = key;
            it = shaped_.emplace(std::move(key), std::move(shaped)).first;
            it->second.lastUse = paintNumber_;
            return it->second;
        }
        for (const QString& line : laid.lines) {
            QStaticText st(line);
            st.setTextFormat(Qt::PlainText);
            // Each line reads in the direction of its first strong letter: Arabic from the
            // right, a Latin name from the left, whatever the interface's direction.
            QTextOption option = st.textOption();
            option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            st.setTextOption(option);
            // Prepared ahead of a paint (PrepareText), for the scale the paint will draw at.
            st.prepare(painter_.isActive() ? painter_.deviceTransform()
                                           : QTransform::fromScale(Ratio(), Ratio()),
                       font.font);
            shaped.lines.push_back(std::move(st));
        }
        shaped.widths = std::move(laid.widths);
        QFontMetricsF fm(font.font);
        for (std::size_t i = 0; i < laid.lines.size(); ++i) {
            QRectF ink = fm.boundingRect(laid.lines[i]);
            QRectF box(0, 0, shaped.widths[i], font.lineSpacing);
            const QRectF glyphs = ink.translated(0, font.ascent)
                                      .united(ink.translated(0, font.ascent + font.leading));
            shaped.inks.push_back(box.united(glyphs));
            shaped.glyphInks.push_back(glyphs);
        }
        shaped.key = key;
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

float QtPainter::Advance(const FontInfo& font, const QString& line) {
    return ShapeLine(font, line).advance;
}

const QtPainter::LineShape& QtPainter::ShapeLine(const FontInfo& font, const QString& line) {
    // A text is measured to fit it, again to draw it, and drawn; shaping it once serves all.
    if (auto it = font.lines.find(line); it != font.lines.end()) return it->second;
    if (font.lines.size() >= kShapedCacheSize) font.lines.clear();
    LineShape shape;
    shape.layout = std::make_shared<QTextLayout>(line, font.font);
    QTextOption option;
    option.setTextDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    shape.layout->setTextOption(option);
    shape.layout->setCacheEnabled(true);
    shape.layout->beginLayout();
    qreal height = 0;
    for (QTextLine l = shape.layout->createLine(); l.isValid(); l = shape.layout->createLine()) {
        l.setLeadingIncluded(true);
        l.setLineWidth(kUnboundedWidth);
        l.setPosition(QPointF(0, height));
        height += l.height() + font.leading;
    }
    shape.layout->endLayout();
    shape.advance = shape.layout->lineCount() == 1
                        ? static_cast<float>(shape.layout->lineAt(0).horizontalAdvance())
                        : static_cast<float>(QFontMetricsF(font.font).horizontalAdvance(line));
    return font.lines.emplace(line, std::move(shape)).first->second;
}

QtPainter::Lines QtPainter::Layout(const QString& text, const TextStyle& style,
                                   const FontInfo& info, float width, int maxLines) {
    const QFont& font = info.font;
    QFontMetricsF fm(font);
    Lines out;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        if (!style.wrap || width <= 0 || Advance(info, paragraph) <= width) {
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
        float advance = Advance(info, line);
        if (style.elide && width > 0 && advance > width) {
            line = fm.elidedText(line, Qt::ElideRight, width);
            advance = Advance(info, line);
        }
        out.widths.push_back(advance);
    }
    return out;
}

bool QtPainter::OutsideAreas(const QRectF& ink) const {
    if (areas_.empty()) return false;
    // Antialiasing reaches a pixel past the ink's box: two to be sure.
    const double margin = 2 / Ratio();
    const QRectF reach = ink.adjusted(-margin, -margin, margin, margin);
    for (const QRectF& area : areas_)
        if (area.intersects(reach)) return false;
    return true;
}

int QtPainter::MaxLines(const TextStyle& style, const FontInfo& font, float height) {
    if (!(style.wrap && style.elide)) return 0;
    return std::max(1, static_cast<int>(std::floor((height + 1) / font.lineSpacing)));
}

QPointF QtPainter::LineOrigin(const PaintRect& rect, const Shaped& laid, const FontInfo& font,
                              const TextStyle& style, std::size_t line) {
    const float total = laid.widths.size() * font.lineSpacing - font.leading;
    const int column = static_cast<int>(style.alignment) % 3;
    const int row = static_cast<int>(style.alignment) / 3;
    float top = rect.y;
    if (row == 1) top += (rect.height - total) / 2;
    if (row == 2) top += rect.height - total;
    float x = rect.x;
    if (column == 1) x += (rect.width - laid.widths[line]) / 2;
    if (column == 2) x += rect.width - laid.widths[line];
    return QPointF(x, top + line * font.lineSpacing);
}

void QtPainter::NoteInk(const PaintRect& rect, const Shaped& laid, const FontInfo& font,
                        const TextStyle& style) {
    QRectF ink;
    for (std::size_t i = 0; i < laid.glyphInks.size(); ++i)
        ink = ink.united(laid.glyphInks[i].translated(LineOrigin(rect, laid, font, style, i)));
    if (ink.isEmpty()) return;
    // Antialiasing and hinting reach past the glyphs' boxes: two device pixels and a unit more.
    const double margin = 1 + 2 / Ratio();
    ink.adjust(-margin, -margin, margin, margin);
    lastTextInk_ = PaintRect{static_cast<float>(ink.x()), static_cast<float>(ink.y()),
                             static_cast<float>(ink.width()), static_cast<float>(ink.height())};
}

void QtPainter::PrepareText(const PaintRect& rect, std::string_view text, const TextStyle& style) {
    lastTextInk_.reset();
    if (text.empty() || !target_ || target_->isNull()) return;
    const FontInfo& font = FontFor(style.fontFamily, style.fontSize, style.bold);
    const Shaped& laid =
        ShapedFor(text, style, font, rect.width, MaxLines(style, font, rect.height));
    NoteInk(rect, laid, font, style);
}

void QtPainter::DrawText(const PaintRect& rect, std::string_view text, const TextStyle& style,
                         Color color) {
    lastTextInk_.reset();
    if (text.empty() || !Painting()) return;
    const FontInfo& font = FontFor(style.fontFamily, style.fontSize, style.bold);
    const Shaped& laid =
        ShapedFor(text, style, font, rect.width, MaxLines(style, font, rect.height));
    NoteInk(rect, laid, font, style);
    const QColor pen = ToQColor(color);
    bool penSet = false;
    for (std::size_t i = 0; i < laid.widths.size(); ++i) {
        const QPointF at = LineOrigin(rect, laid, font, style, i);
        // A line next to an area, whose rectangle only reaches into it, leaves it untouched
        // when its glyphs do not.
        if (OutsideAreas(laid.glyphInks[i].translated(at))) {
            // Not drawn, but a later picture over its place must not take it for plain ground.
            if (caching_) {
                const QRectF box = laid.inks[i].translated(at);
                backdrops_.Covered(
                    DeviceBounds(PaintRect{static_cast<float>(box.x()), static_cast<float>(box.y()),
                                           static_cast<float>(box.width()),
                                           static_cast<float>(box.height())})
                        .adjusted(-2, -2, 2, 2));
            }
            continue;
        }
        ++runsDrawn_;
        if (!penSet) {  // a text whose lines all lie outside the areas sets nothing
            UseFont(font.font);
            painter_.setPen(pen);
            penSet = true;
        }
        if (caching_) {
            std::string key = "text|" + laid.key + '|' + std::to_string(i);
            AppendColor(key, pen, Ratio());
            if (DrawCached(
                    key, at, false, [&] { return laid.inks[i]; },
                    [&](QPainter& p, QPointF point) {
                        p.setFont(font.font);
                        p.setPen(pen);
                        DrawLine(p, laid, i, point);
                    }))
                continue;
        }
        DrawLine(painter_, laid, i, at);
    }
    if (penSet) painter_.setPen(Qt::NoPen);
}

void QtPainter::DrawLine(QPainter& painter, const Shaped& laid, std::size_t line, QPointF at) {
    if (line < laid.runs.size()) {
        for (const QGlyphRun& run : laid.runs[line]) painter.drawGlyphRun(at, run);
    } else if (line < laid.lines.size()) {
        painter.drawStaticText(at, laid.lines[line]);
    }
}

void QtPainter::DrawImage(const PaintRect& rect, int width, int height, const std::uint8_t* rgba,
                          float opacity) {
    if (!rgba || width <= 0 || height <= 0 || !Painting()) return;
    if (caching_) backdrops_.Covered(DeviceBounds(rect));
    const QImage image(rgba, width, height, width * 4, QImage::Format_RGBA8888);
    const qreal before = painter_.opacity();
    painter_.setOpacity(before * opacity);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter_.drawImage(QRectF(rect.x, rect.y, rect.width, rect.height), image);
    painter_.setOpacity(before);
}

void QtPainter::DrawIcon(const PaintRect& rect, uint32_t codepoint, float size, Color color) {
    if (size <= 0 || !Painting()) return;
    int pixels = std::clamp(static_cast<int>(std::lround(size)), 1, 2000);
    auto it = iconFonts_.find(pixels);
    if (it == iconFonts_.end()) {
        IconFont created;
        created.font = QFont(QString::fromStdString(QtFonts::IconFamily()));
        created.font.setPixelSize(pixels);
        QFontMetricsF fm(created.font);
        created.ascentShare = static_cast<float>(fm.ascent() / (fm.ascent() + fm.descent()));
        it = iconFonts_.emplace(pixels, std::move(created)).first;
    }
    IconFont& icons = it->second;
    const QFont& font = icons.font;
    char32_t cp = codepoint;
    QString glyph = QString::fromUcs4(&cp, 1);
    auto known = icons.glyphs.find(codepoint);
    if (known == icons.glyphs.end()) {
        if (icons.glyphs.size() >= kShapedCacheSize) icons.glyphs.clear();
        QFontMetricsF fm(font);
        IconFont::Glyph measured;
        measured.advance = static_cast<float>(fm.horizontalAdvance(glyph));
        measured.ink = fm.boundingRect(glyph).united(
            QRectF(0, -fm.ascent(), measured.advance, fm.ascent() + fm.descent()));
        known = icons.glyphs.emplace(codepoint, measured).first;
    }
    const IconFont::Glyph& metrics = known->second;
    // Centre the glyph's em box: the icon font draws each icon inside its em square.
    float advance = metrics.advance;
    float emTop = rect.y + (rect.height - size) / 2;
    float baseline = emTop + size * icons.ascentShare;
    const QColor pen = ToQColor(color);
    const QPointF at(rect.x + (rect.width - advance) / 2, baseline);
    ++runsDrawn_;
    UseFont(font);
    painter_.setPen(pen);
    std::string key;
    if (caching_) {
        key = "icon|" + std::to_string(pixels) + '|' + std::to_string(codepoint);
        AppendColor(key, pen, Ratio());
    }
    // Qt draws glyphs of 64 device pixels and more as outlines.
    const bool outlines = pixels * Ratio() >= 64;
    if (!caching_ || !DrawCached(
                         key, at, outlines,
                         [&] {
                             QFontMetricsF fm(font);
                             return fm.boundingRect(glyph).united(
                                 QRectF(0, -fm.ascent(), advance, fm.ascent() + fm.descent()));
                         },
                         [&](QPainter& p, QPointF point) {
                             p.setFont(font);
                             p.setPen(pen);
                             p.drawText(point, glyph);
                         }))
        painter_.drawText(at, glyph);
    painter_.setPen(Qt::NoPen);
}

void QtPainter::UseFont(const QFont& font) {
    // Setting a font resolves it against the device's anew, even when it is the same.
    if (fontInPainter_ == &font) return;
    painter_.setFont(font);
    fontInPainter_ = &font;
}

void QtPainter::PushClip(const PaintRect& rect) {
    if (!Painting()) return;
    painter_.save();
    ++clipDepth_;
    painter_.setClipRect(ToQRect(rect), Qt::IntersectClip);
    const QRect device = DeviceBounds(rect);
    clips_.push_back(clips_.empty() ? device : device & clips_.back());
}

void QtPainter::PopClip() {
    if (!open_ || clipDepth_ == 0) return;
    --clipDepth_;
    painter_.restore();
    fontInPainter_ = nullptr;  // the font of the save is back
    if (!clips_.empty()) clips_.pop_back();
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
                        measured, font, width, 0);
    float widest = 0;
    for (float w : laid.widths) widest = std::max(widest, w);
    Vec2 size{widest, laid.lines.size() * font.lineSpacing - font.leading};
    measured_.emplace(std::move(key), size);
    return size;
}

}  // namespace tally
