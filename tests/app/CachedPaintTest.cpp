// The painter's pictures of shapes, icons and texts change nothing on the screen: every
// screen of the app, at the pixel ratios of phones and desktops, left to right and right to
// left, paints the same pixels from its cache as it does when everything is rasterized anew.
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <functional>
#include <sstream>

#include "ScreenTour.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtPainter.h"

namespace tally::test {
namespace {

struct Difference {
    int largest = 0;  // the largest difference of one channel
    long pixels = 0;  // pixels where some channel differs by more than 2
    QRect where;      // the box around them
};

Difference Compare(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size()) return {255, 1, QRect()};
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            int m = std::max(
                {std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                 std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            d.largest = std::max(d.largest, m);
            if (m > 2) {
                ++d.pixels;
                d.where |= QRect(x, y, 1, 1);
            }
        }
    }
    return d;
}

class CachedPaintTest : public ScreenTour {
protected:
    // Paints the screen as it stands from the cache (twice: a thing gets its picture the
    // second time it is drawn), then with every shape rasterized, and compares the two.
    // Returns the share of texts and icons of the last paint drawn from pictures.
    double ExpectSamePixels(OffscreenApp& o, const std::string& what) {
        QtPainter& painter = o.app->PaintBackend();
        painter.SetCaching(true);
        const long hitsBefore = painter.Cache().Hits();
        for (int i = 0; i < 3; ++i) {
            o.app->Ui().RequestPaint();
            if (i == 2) {
                runsBefore = painter.GlyphRunsDrawn();
                picturesBefore = painter.GlyphRunsFromPictures();
            }
            o.app->RunFrame();
        }
        const QImage cached = o.app->Frame().copy();
        const long hits = painter.Cache().Hits() - hitsBefore;
        const long runs = painter.GlyphRunsDrawn() - runsBefore;
        const double share =
            runs > 0 ? static_cast<double>(painter.GlyphRunsFromPictures() - picturesBefore) / runs
                     : 0;
        painter.SetCaching(false);
        o.app->Ui().RequestPaint();
        o.app->RunFrame();
        const QImage direct = o.app->Frame().copy();
        painter.SetCaching(true);
        Difference d = Compare(cached, direct);
        EXPECT_GT(hits, 0) << what << ": nothing was drawn from the cache";
        // Antialiased edges may round one step apart; nothing else may differ.
        EXPECT_LE(d.largest, 2) << what << ": " << d.pixels << " pixels differ, within "
                                << d.where.x() << "," << d.where.y() << " " << d.where.width()
                                << "x" << d.where.height() << " pixels";
        return share;
    }
    long runsBefore = 0, picturesBefore = 0;
};

TEST_F(CachedPaintTest, EveryScreenPaintsTheSameFromTheCacheAtEveryPixelRatio) {
    for (double scale : {1.0, 2.0, 3.0, 2.625}) {
        auto o = Start("en", scale);
        std::ostringstream at;
        at << "x" << scale;
        for (const State& state : OfflineStates()) {
            state.show(*o);
            o->Frames(30);  // past the fades
            ExpectSamePixels(*o, std::string(state.name) + "-" + at.str());
        }
        ASSERT_TRUE(Connect(*o));
        // Most texts and icons of the main screen lie on plain button and card colours.
        EXPECT_GT(ExpectSamePixels(*o, "main-connected-" + at.str()), 0.7) << at.str();
    }
}

TEST_F(CachedPaintTest, RightToLeftAndWideScriptsPaintTheSameFromTheCache) {
    for (const char* locale : {"ar", "ja", "de"}) {
        auto o = Start(locale, 3);
        ASSERT_TRUE(Connect(*o));
        ExpectSamePixels(*o, std::string("main-connected-") + locale);
        ShowOnly(*o, "/Settings");
        o->Frames(30);
        ExpectSamePixels(*o, std::string("settings-") + locale);
    }
}

TEST_F(CachedPaintTest, ATourStaysWithinTheBudgetAndANewPixelRatioUsesNothingOfTheOld) {
    auto o = Start("en", 3);
    ASSERT_TRUE(Connect(*o));
    QtPainter& painter = o->app->PaintBackend();
    for (const State& state : OfflineStates()) {
        state.show(*o);
        o->Frames(30);
        for (int i = 0; i < 3; ++i) {
            o->app->Ui().RequestPaint();
            o->app->RunFrame();
        }
        EXPECT_LE(painter.Cache().Bytes(), QtPainter::kCacheBytes);
    }
    ShowOnly(*o, nullptr);
    o->Frames(30);
    for (int i = 0; i < 3; ++i) {
        o->app->Ui().RequestPaint();
        o->app->RunFrame();
    }
    EXPECT_GT(painter.Cache().Count(), 0u);
    // The window moves to a screen of another pixel ratio: the same shapes and texts in
    // layout units, other pixels.
    o->app->Resize(390, 844, 2);
    o->Frames(1);
    ExpectSamePixels(*o, "main-after-resize");
}

// A line of text is drawn from the glyphs it was shaped into for measuring it. At whole pixel
// ratios that must give exactly the pixels Qt's own QStaticText gives the same line, wherever
// in a pixel the line starts, in every script the app shows.
TEST(QtPainterGlyphsTest, ALineDrawnFromItsGlyphsHasTheStaticTextsPixels) {
    QtApp();
    MemoryLogSink sink{false};
    Log log(sink);
    QtPainter painter(log);
    painter.SetCaching(false);
    const char* lines[] = {"CPU: 3.0%, 30.00 fps", "AV Wa To fi ffl", "Émile Ångström",
                           "مرحبا بالعالم",        "Scene مرحبا 12",  "日本語のテキスト"};
    int compared = 0;
    for (double ratio : {1.0, 2.0, 3.0}) {
        for (float size : {11.f, 14.f, 22.f}) {
            for (bool bold : {false, true}) {
                for (const char* line : lines) {
                    for (float shift : {0.f, 0.13f, 0.5f, 0.77f}) {
                        QImage drawn(QSize(300, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
                        drawn.setDevicePixelRatio(ratio);
                        QImage expected = drawn.copy();
                        expected.fill(Qt::white);
                        painter.SetTarget(&drawn);
                        painter.Begin(Color::White());
                        TextStyle style;
                        style.fontSize = size;
                        style.bold = bold;
                        const PaintRect at{4 + shift, 3 + shift * 0.7f, 290, 34};
                        painter.DrawText(at, line, style, Color{0.1f, 0.2f, 0.3f, 1});
                        painter.End();
                        painter.SetTarget(nullptr);

                        QFont font(QString::fromStdString(QtFonts::DefaultTextFamily()));
                        font.setPixelSize(static_cast<int>(size));
                        font.setBold(bold);
                        font.setStyleStrategy(QFont::PreferAntialias);
                        const QString text = QString::fromUtf8(line);
                        QPainter p(&expected);
                        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                         QPainter::SmoothPixmapTransform);
                        QStaticText st(text);
                        st.setTextFormat(Qt::PlainText);
                        QTextOption option = st.textOption();
                        option.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft
                                                                     : Qt::LeftToRight);
                        st.setTextOption(option);
                        st.prepare(p.deviceTransform(), font);
                        p.setFont(font);
                        p.setPen(QtPainter::ToQColor(Color{0.1f, 0.2f, 0.3f, 1}));
                        p.drawStaticText(QPointF(at.x, at.y), st);
                        p.end();
                        ++compared;
                        ASSERT_EQ(drawn, expected)
                            << line << " at " << size << (bold ? " bold" : "") << " x" << ratio
                            << " +" << shift;
                    }
                }
            }
        }
    }
    EXPECT_EQ(compared, 3 * 3 * 2 * 6 * 4);
}

// The app's painter stays open on its frame between paints. A copy of the frame taken between
// two paints keeps what it showed, and a new target (a resize) is painted, not the old one.
TEST(QtPainterGlyphsTest, APainterKeptOpenLeavesCopiesAloneAndFollowsANewTarget) {
    QtApp();
    MemoryLogSink sink{false};
    Log log(sink);
    QImage first(QSize(120, 40) * 2, QImage::Format_ARGB32_Premultiplied);
    first.setDevicePixelRatio(2);
    QImage second(QSize(60, 30) * 3, QImage::Format_ARGB32_Premultiplied);
    second.setDevicePixelRatio(3);
    {
        QtPainter painter(log);
        painter.SetKeepOpen(true);
        painter.SetTarget(&first);
        auto paint = [&](Color ground, const char* text) {
            painter.BeginAreas(ground, {PaintRect{0, 0, 60, 40}});
            painter.DrawText({2, 2, 56, 30}, text, TextStyle{}, Color::Black());
            painter.End();
        };
        painter.Begin(Color::White());
        painter.End();
        paint(Color{1, 0, 0, 1}, "one");
        const QImage shown = first;  // shares the pixels, as a presented frame may
        const QImage before = first.copy();
        paint(Color{0, 0, 1, 1}, "two");
        EXPECT_EQ(shown, before);
        EXPECT_NE(first, before);
        EXPECT_EQ(first.pixelColor(first.width() - 1, 0), QColor(Qt::white));
        EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::blue));

        painter.SetTarget(&second);
        const QImage firstDone = first.copy();
        painter.Begin(Color{0, 1, 0, 1});
        painter.FillRect({10, 10, 20, 10}, Color::Black());
        painter.End();
        EXPECT_EQ(first, firstDone);
        EXPECT_EQ(second.pixelColor(0, 0), QColor(Qt::green));
        EXPECT_EQ(second.pixelColor(45, 45), QColor(Qt::black));
    }  // the painter goes before its last target
}

// A painter kept open paints an area of several rectangles inside them only, after paints of
// one area and of everything, as a painter opened afresh does (the raster engine kept the
// clip of an earlier paint as switched-off data, and a region set on it stayed off: a fill of
// the whole screen then covered everything painted before).
TEST(QtPainterGlyphsTest, APainterKeptOpenClipsAnAreaOfSeveralRectangles) {
    QtApp();
    MemoryLogSink sink{false};
    Log log(sink);
    auto paintAll = [&](bool keepOpen) {
        QImage image(QSize(120, 80) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        QtPainter painter(log);
        painter.SetKeepOpen(keepOpen);
        painter.SetTarget(&image);
        painter.Begin(Color::White());
        painter.FillRect({0, 0, 120, 80}, Color{0, 1, 0, 1});
        painter.End();
        painter.BeginAreas(Color::White(), {PaintRect{0, 0, 20, 20}});
        painter.FillRect({0, 0, 120, 80}, Color{0, 0, 1, 1});
        painter.End();
        painter.BeginAreas(Color::White(), {PaintRect{10, 40, 20, 10}, PaintRect{80, 60, 30, 10}});
        painter.FillRect({0, 0, 120, 80}, Color{1, 0, 0, 1});  // a screen's background
        painter.End();
        painter.SetTarget(nullptr);
        return image;
    };
    const QImage kept = paintAll(true);
    EXPECT_EQ(kept.pixelColor(100, 20), QColor(Qt::green)) << "outside every area";
    EXPECT_EQ(kept.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(kept.pixelColor(30, 90), QColor(Qt::red));
    EXPECT_EQ(kept.pixelColor(180, 130), QColor(Qt::red));
    EXPECT_EQ(kept, paintAll(false));
}

// A text draws in its own font whatever was drawn before it: after a clip that ended (whose
// end gives the painter back the font it had at its start), in the next paint of a painter
// kept open, and after an icon. Drawn directly, as a text new to the painter is.
TEST(QtPainterGlyphsTest, EachTextDrawsInItsOwnFontAfterClipsPaintsAndIcons) {
    QtApp();
    MemoryLogSink sink{false};
    Log log(sink);
    TextStyle small;
    small.fontSize = 10;
    TextStyle large;
    large.fontSize = 24;
    const PaintRect last{4, 70, 150, 30};
    // At a fractional ratio, where lines are drawn with the painter's font (QStaticText).
    constexpr double kRatio = 2.625;
    auto frame = [] {
        QImage image((QSizeF(160, 100) * kRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(kRatio);
        return image;
    };
    auto lastLine = [](const QImage& image) {
        return image.copy(0, 184, image.width(), image.height() - 184);
    };
    auto alone = [&] {
        QImage image = frame();
        QtPainter painter(log);
        painter.SetCaching(false);
        painter.SetTarget(&image);
        painter.Begin(Color::White());
        painter.DrawText(last, "Stream", large, Color::Black());
        painter.End();
        painter.SetTarget(nullptr);
        return lastLine(image);
    };
    QImage image = frame();
    QtPainter painter(log);
    painter.SetCaching(false);
    painter.SetKeepOpen(true);
    painter.SetTarget(&image);
    painter.Begin(Color::White());
    painter.DrawText({4, 0, 150, 30}, "Stream", small, Color::Black());
    painter.PushClip({0, 30, 160, 40});
    painter.DrawText({4, 30, 150, 30}, "Stream", large, Color::Black());
    painter.PopClip();
    painter.DrawText(last, "Stream", large, Color::Black());
    painter.End();
    EXPECT_EQ(lastLine(image), alone()) << "after a clip";

    painter.Begin(Color::White());
    painter.DrawText(last, "Stream", large, Color::Black());
    painter.End();
    EXPECT_EQ(lastLine(image), alone()) << "in the next paint";

    painter.Begin(Color::White());
    painter.DrawText({4, 30, 150, 30}, "Stream", large, Color::Black());
    painter.DrawIcon({4, 0, 30, 30}, 0xe037, 20, Color::Black());
    painter.DrawText(last, "Stream", large, Color::Black());
    painter.End();
    EXPECT_EQ(lastLine(image), alone()) << "after an icon";
    painter.SetTarget(nullptr);
}

// A text readied ahead of its paint (PrepareText) paints the pixels of one shaped in the paint,
// on one line and wrapped with an ellipsis, at whole and fractional pixel ratios.
TEST(QtPainterPrepareTest, ATextReadiedAheadPaintsTheSamePixels) {
    QtApp();
    MemoryLogSink sink{false};
    Log log(sink);
    TextStyle wrapped;
    wrapped.fontSize = 15;
    wrapped.wrap = true;
    wrapped.alignment = TextAnchor::MiddleCenter;
    TextStyle line;
    line.fontSize = 17;
    const PaintRect box{12, 10, 150, 40};
    const std::string stats = "CPU: 12.3%, 29.97 fps";
    const std::string longer = "Connected to obs-studio.local, streaming and recording";
    for (double ratio : {1.0, 2.0, 2.625, 3.0}) {
        auto paint = [&](bool ahead) {
            QtPainter painter(log);
            QImage image((QSizeF(200, 60) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            painter.SetTarget(&image);
            if (ahead) {
                painter.PrepareText(box, stats, line);
                painter.PrepareText(box, longer, wrapped);
            }
            painter.Begin(Color{0.1f, 0.1f, 0.1f, 1});
            painter.DrawText(box, stats, line, Color::White());
            painter.DrawText(box, longer, wrapped, Color{1, 0.8f, 0.2f, 1});
            painter.End();
            return image;
        };
        Difference d = Compare(paint(true), paint(false));
        EXPECT_LE(d.largest, 2) << "ratio " << ratio << ": " << d.pixels << " pixels differ";
    }
}

// Grounds that are not what they seem: a text over a fill something else was drawn over
// since, near a rounded corner, under a clip, over a translucent fill, an outline icon on a
// gradient of fills. Each scene is painted from pictures and directly, and must match.
struct Scene {
    const char* name;
    std::function<void(Painter&)> paint;
};

void PrintTo(const Scene& s, std::ostream* os) {
    *os << s.name;
}

class CachedPaintSceneTest : public ::testing::TestWithParam<Scene> {};

TEST_P(CachedPaintSceneTest, PaintsTheSameFromPicturesAsDirectly) {
    QtApp();
    MemoryLogSink sink{false};
    Log log(sink);
    QtPainter painter(log);
    QImage image(QSize(200, 120) * 3, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(3);
    painter.SetTarget(&image);
    auto paint = [&] {
        painter.Begin(Color{0.1f, 0.1f, 0.1f, 1});
        GetParam().paint(painter);
        painter.End();
        return image.copy();
    };
    QImage cached;
    for (int i = 0; i < 3; ++i) cached = paint();
    painter.SetCaching(false);
    const QImage direct = paint();
    Difference d = Compare(cached, direct);
    EXPECT_LE(d.largest, 2) << d.pixels << " pixels differ, within " << d.where.x() << ","
                            << d.where.y() << " " << d.where.width() << "x" << d.where.height();
}

TextStyle Style(float size) {
    TextStyle s;
    s.fontSize = size;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, CachedPaintSceneTest,
    ::testing::Values(
        Scene{"TextOnAFill",
              [](Painter& p) {
                  p.FillRect({10, 10, 180, 40}, Color::White());
                  p.DrawText({20, 15, 160, 30}, "Start recording", Style(15), Color::Black());
              }},
        Scene{"TextOnAFillPartlyCoveredSince",
              [](Painter& p) {
                  p.FillRect({10, 10, 180, 40}, Color::White());
                  p.FillRect({60, 20, 10, 10}, Color{1, 0, 0, 0.5f});
                  p.DrawText({20, 15, 160, 30}, "Start recording", Style(15), Color::Black());
                  p.FillRect({100, 60, 60, 40}, Color{0, 0, 1, 1});
                  p.FillRect({110, 70, 20, 20}, Color::White());
                  p.DrawText({105, 65, 50, 30}, "Mic", Style(13), Color::White());
              }},
        Scene{"TextNearARoundedCorner",
              [](Painter& p) {
                  p.FillRoundedRect({10, 10, 120, 60}, 24, Color{0.2f, 0.4f, 0.9f, 1});
                  p.DrawText({12, 40, 110, 28}, "Desktop Audio", Style(14), Color::White());
                  p.DrawIcon({10, 10, 40, 40}, 0xF036C, 30, Color::White());
              }},
        Scene{"TextUnderAClip",
              [](Painter& p) {
                  p.FillRect({0, 0, 200, 120}, Color{0.9f, 0.9f, 0.9f, 1});
                  p.PushClip({20, 20, 60, 20});
                  p.FillRect({0, 0, 200, 120}, Color{0.3f, 0.3f, 0.3f, 1});
                  p.PopClip();
                  p.DrawText({15, 18, 150, 30}, "Clipped ground", Style(16), Color::Black());
              }},
        Scene{"OutlineIconOnTranslucentFills",
              [](Painter& p) {
                  for (int i = 0; i < 6; ++i)
                      p.FillRect({10.f + i * 20, 10, 20, 100},
                                 Color{0.1f * i, 0.5f, 0.2f, 0.2f + 0.1f * i});
                  p.DrawIcon({20, 20, 100, 80}, 0xF036C, 60, Color{1, 1, 1, 0.8f});
                  p.DrawText({10, 80, 180, 30}, "On nothing plain", Style(30), Color::White());
              }}),
    [](const ::testing::TestParamInfo<Scene>& scene) { return std::string(scene.param.name); });

}  // namespace
}  // namespace tally::test
