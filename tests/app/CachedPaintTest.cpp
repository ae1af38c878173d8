// The painter's pictures of shapes, icons and texts change nothing on the screen: every
// screen of the app, at the pixel ratios of phones and desktops, left to right and right to
// left, paints the same pixels from its cache as it does when everything is rasterized anew.
#include <QImage>
#include <algorithm>
#include <sstream>

#include "ScreenTour.h"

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
    std::unique_ptr<OffscreenApp> StartAt(double scale, const std::string& locale) {
        auto o = std::make_unique<OffscreenApp>(scale);
        o->app->Preferences().SetString("locale", locale);
        o->app->Preferences().SetInt("info_shown", 1);
        o->app->Preferences().SetInt("rated", 1);
        EXPECT_TRUE(o->app->LoadScreen());
        o->Frames(2);
        return o;
    }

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
        auto o = StartAt(scale, "en");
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
        auto o = StartAt(3, locale);
        ASSERT_TRUE(Connect(*o));
        ExpectSamePixels(*o, std::string("main-connected-") + locale);
        ShowOnly(*o, "/Settings");
        o->Frames(30);
        ExpectSamePixels(*o, std::string("settings-") + locale);
    }
}

TEST_F(CachedPaintTest, ATourStaysWithinTheBudgetAndANewPixelRatioUsesNothingOfTheOld) {
    auto o = StartAt(3, "en");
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

}  // namespace
}  // namespace tally::test
