// The window on real screens: each case runs this program again on a screen of its own (Qt's
// offscreen screens of a given size and scale, or Xvfb with the openbox window manager), where
// the child case checks that the whole window, its command bar and its quick commands are on
// screen and that typing goes into the entry, before and after the audit dialog.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QScreen>

#include <chrono>
#include <thread>

#include "orva/platform/process.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

// Runs the window on several screens by starting this same program again as a child process,
// because a Qt application is bound to its platform and scale when it starts. The parent test
// prepares a screen, either a configuration for the offscreen platform or an Xvfb display with
// openbox, and passes it on through environment variables. This function tells the two roles
// apart: the child opens the window and checks positions and focus, while the parent judges the
// child's exit code and output.
bool in_child() {
    return !qEnvironmentVariableIsEmpty("ORVA_SCREEN_CHILD");
}

class ScreenChildTest : public WindowTest {
  protected:
    // The skip returns before the base class opens a window, so an ordinary run of the suite does
    // nothing here.
    void SetUp() override {
        if (!in_child())
            GTEST_SKIP() << "run on a screen of its own by ScreenFit";
        WindowTest::SetUp();
    }

    // A widget that is not found gives a null rectangle, which QRect::contains rejects, so a
    // missing part fails the check.
    QRect on_screen(const char *name) const {
        auto *widget = app->root->findChild<QWidget *>(QString::fromLatin1(name));
        return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
    }
};

TEST_F(ScreenChildTest, TheWholeWindowIsOnScreenAndTypingGoesIntoTheEntry) {
    const QRect available = app->root->screen()->availableGeometry();
    std::cout << "screen " << available.width() << "x" << available.height() << ", window "
              << app->root->frameGeometry().width() << "x" << app->root->frameGeometry().height() << " at "
              << app->root->frameGeometry().x() << "," << app->root->frameGeometry().y() << "\n";
    // The frame geometry includes the title bar and borders a window manager adds, which the
    // widget's own size would leave out.
    EXPECT_TRUE(available.contains(app->root->frameGeometry()));
    for (const char *part : {"composer", "entry", "send_button", "input_note"})
        EXPECT_TRUE(available.contains(on_screen(part))) << part;
    for (auto *button : app->quick_buttons)
        EXPECT_TRUE(on_screen("cards").contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
    EXPECT_TRUE(on_screen("cards").contains(on_screen("input_note")));
    // Sizes are in scaled pixels: 1920 x 1200 at factor 2 leaves 960 x 600, less than the usual
    // minimum of 980 x 680. The minimum must give way there, or the window could not fit.
    EXPECT_LE(app->root->minimumWidth(), app->root->width());
    EXPECT_LE(app->root->minimumHeight(), app->root->height());

    // Typed keys reach the entry at once, and again after the audit dialog.
    for (int round = 0; round < 2; ++round) {
        // A window manager grants focus some time after the window appears, hence the wait. The
        // second round shows that focus returns to the entry once the dialog has closed.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == app->entry; }, 5000));
        app->entry->clear();
        // Keys go to whichever widget has the focus, not straight to the entry, so the check
        // proves where real typing would land.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hai"));
        EXPECT_EQ(app->entry->text(), QStringLiteral("hai"));
        // This call must return while the dialog is still open, since the Escape that closes it is
        // sent afterwards.
        app->_show_audit();
        auto *dialog = app->root->findChild<QDialog *>(QStringLiteral("audit_dialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}

// Width and height are the screen's unscaled pixels, scale is handed to Qt as its scale factor,
// and window_manager selects Xvfb with openbox instead of the offscreen platform.
struct Screen {
    const char *name;
    int width;
    int height;
    int scale;
    bool window_manager;
};

class ScreenFit : public ::testing::TestWithParam<Screen> {
  protected:
    void TearDown() override {
        // Ends the display and its window manager whatever the test's outcome.
        servers_.clear();
    }

    // Starts Xvfb on a free display and openbox on it; the display's name, or empty.
    std::string start_display(const Screen &screen) {
        const QString display_file = folder_.filePath(QStringLiteral("display"));
        // Xvfb picks a free display itself and writes its number to descriptor 3, which the shell
        // sends to the file. With exec the shell becomes Xvfb, so the process held here is the
        // server and not a shell around it.
        auto xvfb = platform::Process::start_shell(
            {"exec Xvfb -displayfd 3 -screen 0 " + std::to_string(screen.width) + "x" + std::to_string(screen.height) +
             "x24 -dpi 96 -nolisten tcp 3>'" + display_file.toStdString() + "'"});
        if (!xvfb.value)
            return {};
        servers_.push_back(std::move(*xvfb.value));
        std::string display;
        // The shell creates the file before Xvfb has written to it, so empty content means not
        // ready yet and the loop tries again.
        for (const auto deadline = std::chrono::steady_clock::now() + 10s;
             display.empty() && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
            QFile file(display_file);
            if (file.open(QIODevice::ReadOnly))
                display = file.readAll().trimmed().toStdString();
        }
        if (display.empty())
            return {};
        display = ":" + display;
        auto wm = platform::Process::start({"env", "DISPLAY=" + display, "openbox", "--sm-disable"});
        if (!wm.value)
            return {};
        // Kept in the member so that openbox outlives this function and runs until TearDown.
        servers_.push_back(std::move(*wm.value));
        // openbox announces itself on the root window once it manages windows.
        for (const auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;
             std::this_thread::sleep_for(50ms)) {
            // xprop reports a window id here once the property is set. Starting the child earlier
            // could open its window before anything manages it.
            const auto check =
                platform::run({"env", "DISPLAY=" + display, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 5s);
            if (check.ok() && check.out.find("window id") != std::string::npos)
                return display;
        }
        return {};
    }

    QTemporaryDir folder_;
    std::vector<platform::Process> servers_;
};

TEST_P(ScreenFit, TheWindowOpensInsideTheScreenWithItsCommandBarAndQuickCommands) {
    // Keeps a child from starting children of its own.
    if (in_child())
        GTEST_SKIP();
    const Screen screen = GetParam();
    ASSERT_TRUE(folder_.isValid());
    // Going through env gives the variables to the child alone and leaves this process's
    // environment as it was.
    std::vector<std::string> argv{"env", "ORVA_SCREEN_CHILD=1", "QT_SCALE_FACTOR=" + std::to_string(screen.scale)};
    if (screen.window_manager) {
        // Looking for the tools first turns a missing one into a clear message instead of a
        // timeout.
        for (const char *tool : {"Xvfb", "openbox", "xprop"})
            ASSERT_TRUE(platform::find_executable(tool)) << tool << " is missing: run scripts/install-deps";
        const std::string display = start_display(screen);
        ASSERT_FALSE(display.empty()) << "Xvfb with openbox did not come up within its deadline";
        argv.push_back("QT_QPA_PLATFORM=xcb");
        argv.push_back("DISPLAY=" + display);
    } else {
        // The ratio stays at 1 in the file because the scale comes from QT_SCALE_FACTOR; setting
        // both would scale twice.
        const QString config = folder_.filePath(QStringLiteral("screens.json"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2,
                                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(screen.width)
                       .arg(screen.height)
                       .toUtf8());
        file.close();
        // main replaces the platform when it is empty or plain offscreen, so this longer value
        // reaches Qt unchanged.
        argv.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + config.toStdString());
    }
    argv.push_back(QCoreApplication::applicationFilePath().toStdString());
    argv.push_back("--gtest_filter=ScreenChildTest.*");
    const auto child = platform::run(argv, 60s);
    ASSERT_TRUE(child.started) << child.start_error;
    EXPECT_FALSE(child.timed_out);
    EXPECT_EQ(child.exit_code, 0) << child.out << child.err;
    // The exit code is also 0 when the child's test is skipped or the filter matches nothing, so
    // the output must name one passed test.
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFit,
                         ::testing::Values(Screen{"Laptop", 1366, 768, 1, false},
                                           Screen{"Scaled200", 1920, 1200, 2, false},
                                           Screen{"LaptopWithOpenbox", 1366, 768, 1, true},
                                           Screen{"Scaled200WithOpenbox", 1920, 1200, 2, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace orva::test
