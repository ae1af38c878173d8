// The executables as a user runs them: the app on a machine without a display, and the
// screenshot tool rendering a screen after a script of input.
#include <gtest/gtest.h>

#include <QImage>
#include <fstream>

#include "QtTestApp.h"

namespace tally::test {
namespace {

// Starts the built executables through a shell with RunCommand, which merges stderr into stdout,
// and judges them by exit status, printed text and the picture written. Preferences and pictures
// go to temporary folders that vanish with each test.
TEST(NoDisplayTest, TheAppSaysThereIsNoDisplayAndHowToGetAPicture) {
    QTemporaryDir prefs;
    for (const char* display : {"", "DISPLAY=:987"}) {  // none at all, and one that is not there
        std::string output;
        // The three variables are removed first because the child inherits this process's
        // environment, where QtApp may already have set the offscreen platform. The second pass
        // then puts DISPLAY back.
        int status = RunCommand(
            std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + display +
                " TALLY_PREFS_DIR=" + prefs.path().toStdString() + " " TALLY_APP_EXE,
            output);
        EXPECT_EQ(status, 2) << display << "\n" << output;
        EXPECT_NE(output.find("no display"), std::string::npos) << output;
        EXPECT_NE(output.find("tally --screenshot main.png"), std::string::npos) << output;
    }
}

TEST(ScreenshotToolTest, RendersTheScreenAfterAScriptOfTapsAndTyping) {
    QtApp();
    QTemporaryDir dir;
    std::string script = dir.filePath("steps.txt").toStdString();
    // The temporary stream closes at the end of this statement, so the steps are on disk before
    // the tool starts. No up follows the down, so the button stays held.
    std::ofstream(script) << "# hold the button down\ndown 50,180\nframes 12\n";
    std::string png = dir.filePath("shot.png").toStdString();
    std::string output;
    int status =
        RunCommand(std::string(TALLY_SCREENSHOT_EXE) + " --prefs " + dir.path().toStdString() +
                       " --screen screens/toolkit-demo.json --scale 1 --tap 195,468 --type "
                       "10.0.0.7 --script " +
                       script + " --out " + png,
                   output);
    ASSERT_EQ(status, 0) << output;
    QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(390, 844));
    QColor held = image.pixelColor(50, 180);
    // At rest the button's blue is 255; pressed, at 0.68 of that, it is about 173.
    EXPECT_LT(held.blue(), 200) << "the held button should look pressed";
    EXPECT_GT(held.blue(), 120);
}

TEST(ScreenshotToolTest, BadArgumentsAreAUsageError) {
    std::string output;
    EXPECT_EQ(RunCommand(std::string(TALLY_SCREENSHOT_EXE) + " --tap nowhere", output), 64);
    EXPECT_NE(output.find("expected x,y"), std::string::npos) << output;
    // These arguments parse, so the missing screen gives 1, not the usage status 64.
    EXPECT_EQ(RunCommand(
                  std::string(TALLY_SCREENSHOT_EXE) + " --screen screens/none.json --out /dev/null",
                  output),
              1);
}

}  // namespace
}  // namespace tally::test
