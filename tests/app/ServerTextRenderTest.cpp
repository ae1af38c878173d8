// A server text drawn by the real Qt painter, offscreen: the copy a screen shows of a name with
// a direction override is drawn pixel for pixel like the plain name, while the raw name would
// be drawn reversed.
#include <gtest/gtest.h>

#include <QImage>

#include "QtTestApp.h"
#include "link/ServerText.h"
#include "platform/qt/QtPainter.h"

namespace tally::test {
namespace {

QImage Drawn(const std::string& text) {
    QtApp();
    MemoryLogSink sink;
    Log log(sink);
    QtPainter painter(log);
    QImage image(300, 40, QImage::Format_ARGB32);
    painter.SetTarget(&image);
    painter.Begin({0, 0, 0, 1});
    TextStyle style;
    style.fontSize = 20;
    painter.DrawText({4, 4, 292, 32}, text, style, {1, 1, 1, 1});
    painter.End();
    return image;
}

TEST(ServerTextRenderTest, AnOverrideInANameReversesNothingOnceShown) {
    const std::string name = "\u202Eevil 42";
    // Under Qt the raw override really reverses the name and what follows it on the line:
    // the comparison below would not see a fault otherwise.
    ASSERT_NE(Drawn("REC: evil 42 !"), Drawn("REC: ! 24 live")) << "the text is drawn at all";
    ASSERT_EQ(Drawn("REC: " + name + " !"), Drawn("REC: ! 24 live"));
    EXPECT_EQ(Drawn("REC: " + server_text::ForDisplay(name) + " !"), Drawn("REC: evil 42 !"));
    // An isolate that is never closed reorders the rest of the line as well.
    EXPECT_EQ(Drawn(server_text::ForDisplay("\u2067abc") + " def"), Drawn("abc def"));
}

}  // namespace
}  // namespace tally::test
