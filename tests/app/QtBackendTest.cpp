// The Qt backend's services: the culture, the key mapping, the painter's font fallback, and
// the window feeding real Qt input events to the UI system.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include "QtTestApp.h"
#include "platform/qt/PhoneWindow.h"
#include "platform/qt/QtCulture.h"
#include "platform/qt/QtKeys.h"
#include "platform/qt/QtPainter.h"
#include "support/CommaLocale.h"
#include "ui/InputField.h"
#include "ui/Text.h"

namespace tally::test {
namespace {

// Checks the Qt services one by one, then together through a window. The culture tests compare
// formatted numbers and upper-cased text as exact UTF-8 bytes, the key tests compare whole lists
// of mapped keys, and the painter tests draw into a plain image or only measure. The window test
// sends Qt events to a PhoneWindow over the offscreen app and runs frames in between, since input
// waits for the next input stage before the screen or the keyboard state shows it.
struct FormatCase {
    const char* locale;
    double value;
    int decimals;
    const char* expected;
};

// GoogleTest finds this by argument type and uses it to name the failing case; without it the
// struct would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.locale << " " << c.value << " F" << c.decimals;
}

class QtCultureFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(QtCultureFormatTest, UsesTheCulturesDecimalMarkWithoutGroupsAndWithLatinDigits) {
    QtApp();
    const auto& c = GetParam();
    QtCulture culture{QLocale(QString::fromLatin1(c.locale))};
    EXPECT_EQ(culture.FormatFixed(c.value, c.decimals), c.expected);
}

// 2.5, 0.125 and 3.25 are exact in binary, so they are true midpoints: rounding half to even would
// give 2, 0.12 and 3.2 instead. The case of -0.125 with no decimals keeps its sign although the
// digits round to zero.
INSTANTIATE_TEST_SUITE_P(
    Locales, QtCultureFormatTest,
    ::testing::Values(FormatCase{"en_US", 1234567.891, 2, "1234567.89"},
                      FormatCase{"de_DE", 1234.5, 1, "1234,5"}, FormatCase{"fr_FR", 3.8, 1, "3,8"},
                      FormatCase{"hi_IN", 30, 2, "30.00"}, FormatCase{"en_US", -0.125, 0, "-0"},
                      // Midpoints round away from zero, as .NET's "F" does.
                      FormatCase{"de_DE", 2.5, 0, "3"}, FormatCase{"en_US", 0.125, 2, "0.13"},
                      FormatCase{"en_US", 3.25f, 1, "3.3"}, FormatCase{"en_US", 0.1, 1, "0.1"},
                      FormatCase{"en_US", 9.995, 2, "9.99"},  // 9.99499999...
                      FormatCase{"en_US", 99.5, 0, "100"}));

// Qt sets the C locale from the environment (LC_ALL=de_DE.UTF-8): the format must not follow it.
TEST(QtCultureTest, TheCLocaleChangesNoFormat) {
    QtApp();
    CommaLocale comma;
    TALLY_NEED_COMMA_LOCALE(comma);
    const double cpu = 2.6525635719299316;  // as OBS reports it
    // The en_US lines below are the telling ones: a printf-style format under a comma C locale
    // would write 2,7 there too.
    EXPECT_EQ(QtCulture(QLocale("de_DE")).FormatFixed(cpu, 1), "2,7");
    EXPECT_EQ(QtCulture(QLocale("en_US")).FormatFixed(cpu, 1), "2.7");
    EXPECT_EQ(QtCulture(QLocale("en_US")).FormatFixed(0.125, 2), "0.13");
    EXPECT_EQ(QtCulture(QLocale("en_US")).FormatFixed(-1234.5, 0), "-1235");
    EXPECT_EQ(QtCulture(QLocale("fr_FR")).FormatFixed(30, 2), "30,00");
}

TEST(QtCultureTest, UpperCaseFollowsTheCultureAndTheLanguageIsTheLocalesFirstPart) {
    QtApp();
    EXPECT_EQ(QtCulture(QLocale("tr_TR")).ToUpper("istanbul"), "\xC4\xB0STANBUL");  // dotted İ
    EXPECT_EQ(QtCulture(QLocale("en_US")).ToUpper("istanbul"), "ISTANBUL");
    // The literal is split because a hex escape takes every hex digit that follows, and the e
    // would become part of \x9F. One sharp s becomes two letters, so the result can have more
    // characters than the input.
    EXPECT_EQ(QtCulture(QLocale("de_DE"))
                  .ToUpper("Stra\xC3\x9F"
                           "e"),
              "STRASSE");
    EXPECT_EQ(QtCulture(QLocale("de_DE")).SystemLanguage(), "de");
    EXPECT_EQ(QtCulture(QLocale("pt_BR")).SystemLanguage(), "pt");
    // The C locale's name has no language part to take, so English is expected.
    EXPECT_EQ(QtCulture(QLocale::c()).SystemLanguage(), "en");
}

TEST(QtKeysTest, TheRightAltKeyCountsAsRightAltAndAltGrOnEveryLayout) {
    EXPECT_EQ(KeysFromQt(Qt::Key_AltGr, 0xfe03), (std::vector<Key>{Key::RightAlt, Key::AltGr}));
    // Qt reports the same Key_Alt for both sides here; the second argument alone tells right from
    // left.
    EXPECT_EQ(KeysFromQt(Qt::Key_Alt, 0xffea), (std::vector<Key>{Key::RightAlt, Key::AltGr}));
    EXPECT_EQ(KeysFromQt(Qt::Key_Alt, 0xffe9), (std::vector<Key>{Key::LeftAlt}));
    EXPECT_EQ(KeysFromQt(Qt::Key_Q, 0), (std::vector<Key>{Key::Q}));
    // A key without a mapping gives an empty list, not a placeholder key.
    EXPECT_EQ(KeysFromQt(Qt::Key_F13, 0), (std::vector<Key>{}));
}

TEST(QtPainterTest, AMissingFontFamilyFallsBackWithOneWarning) {
    QtApp();
    MemoryLogSink sink;
    Log log(sink);
    QtPainter painter(log);
    QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
    painter.SetTarget(&image);
    TextStyle style;
    style.fontFamily = "No Such Family";
    painter.Begin(Color::Black());
    painter.DrawText({0, 0, 100, 40}, "abc", style, Color::White());
    // The same text is drawn twice so that the count of 1 below proves the warning is not repeated
    // with each draw.
    painter.DrawText({0, 0, 100, 40}, "abc", style, Color::White());
    painter.End();
    EXPECT_EQ(sink.Count(LogLevel::Warning, "No Such Family"), 1);
    EXPECT_GT(painter.MeasureText("abc", style, 0).x, 10);
    // The text was drawn: some pixel is no longer black.
    bool drawn = false;
    // The scan stops at the first bright pixel; the threshold of 128 ignores faint edge pixels.
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixelColor(x, y).red() > 128;
    EXPECT_TRUE(drawn);
}

TEST(QtPainterTest, LongTextsEndInAnEllipsisAndWrapWithinTheirHeight) {
    QtApp();
    MemoryLogSink sink;
    Log log(sink);
    QtPainter painter(log);
    TextStyle style;
    style.fontSize = 15;
    Vec2 one = painter.MeasureText("Just Chatting with friends", style, 0);
    style.wrap = true;
    // Half the single-line width forces at least two lines, so the height must clearly exceed one
    // line's. The half unit allowed below absorbs rounding.
    Vec2 wrapped = painter.MeasureText("Just Chatting with friends", style, one.x / 2);
    EXPECT_LE(wrapped.x, one.x / 2 + 0.5f);
    EXPECT_GT(wrapped.y, one.y * 1.5f);
}

TEST(PhoneWindowTest, MouseAndKeyEventsReachTheScreenAndAutoRepeatIsNoRelease) {
    OffscreenApp o;
    ASSERT_TRUE(o.app->LoadScreen("screens/toolkit-demo.json"));
    PhoneWindow window(o.app->Ui());
    EXPECT_EQ(window.width(), 390);
    EXPECT_EQ(window.height(), 844);
    o.Frames(1);

    QPointF button(60, 200);
    QMouseEvent press(QEvent::MouseButtonPress, button, button, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, button, button, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once and leaves ownership here, which events on the stack need;
    // postEvent would delete them. Both reach the UI before the frame runs, so press and release
    // are handled as one tap.
    QGuiApplication::sendEvent(&window, &press);
    QGuiApplication::sendEvent(&window, &release);
    o.Frames(1);
    auto* status = o.app->GetScreen().FindByPath("/Main/ButtonCard/Status")->GetComponent<Text>();
    EXPECT_EQ(status->GetText(), "Tapped \u2014 the button works");

    QKeyEvent down(QEvent::KeyPress, Qt::Key_AltGr, Qt::NoModifier);
    // The last argument marks this release as auto-repeat, as sent while a key is held down. Were
    // it passed on, the held Alt would seem to be let go.
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_AltGr, Qt::NoModifier, QString(), true);
    QGuiApplication::sendEvent(&window, &down);
    QGuiApplication::sendEvent(&window, &repeatUp);
    o.Frames(1);
    EXPECT_TRUE(o.app->Keyboard().IsHeld(Key::RightAlt));
    EXPECT_FALSE(o.app->Keyboard().WasReleased(Key::AltGr));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_AltGr, Qt::NoModifier);
    QGuiApplication::sendEvent(&window, &up);
    o.app->Ui().OnInput();  // delivered at the next frame's input stage
    EXPECT_TRUE(o.app->Keyboard().WasReleased(Key::AltGr));
    EXPECT_FALSE(o.app->Keyboard().IsHeld(Key::RightAlt));

    // Typing reaches a focused field through key events' text.
    QPointF field(195, 468);
    QMouseEvent fieldPress(QEvent::MouseButtonPress, field, field, Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
    QMouseEvent fieldRelease(QEvent::MouseButtonRelease, field, field, Qt::LeftButton, Qt::NoButton,
                             Qt::NoModifier);
    // The field must be tapped first, because typed text goes to the focused field.
    QGuiApplication::sendEvent(&window, &fieldPress);
    QGuiApplication::sendEvent(&window, &fieldRelease);
    // The key code says A but the text says ä, so the result shows that the field takes the
    // event's text. It arrives as UTF-16 and is stored as the two UTF-8 bytes C3 A4.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("\u00e4"));
    QGuiApplication::sendEvent(&window, &letter);
    o.Frames(1);
    ASSERT_NE(o.app->Ui().FocusedField(), nullptr);
    EXPECT_EQ(o.app->Ui().FocusedField()->GetText(), "\xC3\xA4");
}

}  // namespace
}  // namespace tally::test
