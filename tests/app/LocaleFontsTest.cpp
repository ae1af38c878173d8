// Every shipped locale names fonts that are installed and that have a glyph for every letter
// of its texts: Japanese and Arabic need fonts of their own scripts (Debian's fonts-noto-cjk
// and fonts-noto-core), or their texts would show boxes or a stranger font's fallback.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetricsF>

#include "QtTestApp.h"
#include "languages/LocalizationController.h"

namespace tally::test {
namespace {

TEST(LocaleFontsTest, EveryLocaleFontIsInstalledAndCoversItsTexts) {
    OffscreenApp o;
    ASSERT_TRUE(o.app->LoadScreen());
    auto* controller = LocalizationController::instance();
    ASSERT_NE(controller, nullptr);
    std::set<std::string> seen;
    for (const auto& locale : controller->localizations()) {
        ASSERT_TRUE(locale);
        seen.insert(locale->localeName);
        for (const std::string& family : {locale->font, locale->boldFont}) {
            if (family.empty()) continue;
            QString qfamily = QString::fromStdString(family);
            ASSERT_TRUE(QFontDatabase::hasFamily(qfamily)) << locale->localeName << ": " << family;
            QFont font(qfamily);
            font.setPixelSize(16);
            QFontMetricsF metrics(font);
            for (const std::string& text : locale->items) {
                for (char32_t c : QString::fromStdString(text).toUcs4()) {
                    if (c <= ' ' || c == 0x00A0) continue;
                    EXPECT_TRUE(metrics.inFontUcs4(c))
                        << locale->localeName << " (" << family << ") lacks U+" << std::hex
                        << static_cast<unsigned>(c) << " in \"" << text << "\"";
                }
            }
        }
    }
    EXPECT_TRUE(seen.count("ja") && seen.count("ar"));
}

}  // namespace
}  // namespace tally::test
