// System status and control through recording stand-ins in a sandbox.
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>

#include "orva/actions/windows_actions.hpp"
#include "tests/support/stand_ins.hpp"

namespace {

namespace fs = std::filesystem;
using orva::test::Sandbox;
using Calls = std::vector<std::vector<std::string>>;

// The curly quotes that the messages put round the phrase to type.
const std::string LQ = "\u2018", RQ = "\u2019";

class SystemTest : public ::testing::Test {
  protected:
    Sandbox sandbox;
    orva::WindowsActions actions;

    void SetUp() override { orva::test::only_stand_ins_on_path(sandbox); }
    fs::path screenshots() const { return sandbox.pictures() / "ORVA Screenshots"; }
};

TEST_F(SystemTest, ShutdownRestartAndCancel) {
    sandbox.add_recorder("shutdown");
    EXPECT_EQ(actions.shutdown(0).message,
              "Arahan shutdown dijadualkan sekarang. Taip " + LQ + "batal shutdown" + RQ + " untuk membatalkan.");
    EXPECT_EQ(actions.shutdown(5).message,
              "Arahan shutdown dijadualkan dalam 5 minit. Taip " + LQ + "batal shutdown" + RQ + " untuk membatalkan.");
    EXPECT_EQ(actions.restart(0).message,
              "Arahan restart dijadualkan sekarang. Taip " + LQ + "batal shutdown" + RQ + " untuk membatalkan.");
    // A negative delay is treated as zero: -3 gives the "sekarang" message and is recorded as +0.
    EXPECT_EQ(actions.shutdown(-3).message,
              "Arahan shutdown dijadualkan sekarang. Taip " + LQ + "batal shutdown" + RQ + " untuk membatalkan.");
    EXPECT_EQ(actions.cancel_shutdown().message, "Jadual shutdown dibatalkan.");
    // Compares the whole sequence in call order, so an extra or missing call fails too. Minutes
    // become "+N", -r marks the restart and -c the cancel.
    EXPECT_EQ(sandbox.recorded("shutdown"), (Calls{{"-h", "+0"}, {"-h", "+5"}, {"-r", "+0"}, {"-h", "+0"}, {"-c"}}));

    // Replaces the recorder with one that exits with 1. This must come before the table below,
    // because its initializers already make the calls.
    sandbox.add_recorder("shutdown", 1);
    struct Case {
        orva::ActionResult result;
        const char *message;
    };
    const Case failures[] = {
        {actions.shutdown(1), "Shutdown gagal dijadualkan."},
        {actions.restart(1), "Restart gagal dijadualkan."},
        {actions.cancel_shutdown(), "Tiada shutdown aktif untuk dibatalkan."},
    };
    for (const auto &f : failures) {
        EXPECT_FALSE(f.result.success);
        EXPECT_EQ(f.result.message, f.message);
    }
}

TEST_F(SystemTest, LockFallsBackToTheScreensaver) {
    sandbox.add_recorder("loginctl");
    EXPECT_EQ(actions.lock_pc().message, "Komputer telah dikunci.");
    EXPECT_EQ(sandbox.recorded("loginctl"), Calls{{"lock-session"}});

    // loginctl now fails, so the lock has to go on to xdg-screensaver, and success there counts as
    // success overall.
    orva::test::add_script(sandbox, "loginctl", "echo 'No session' >&2; exit 1");
    sandbox.add_recorder("xdg-screensaver");
    EXPECT_TRUE(actions.lock_pc().success);
    EXPECT_EQ(sandbox.recorded("xdg-screensaver"), Calls{{"lock"}});

    orva::test::add_script(sandbox, "xdg-screensaver", "echo 'no screensaver' >&2; exit 3");
    const auto result = actions.lock_pc();
    EXPECT_FALSE(result.success);
    // When both fail, the message carries the error output of each in the order tried, without
    // line ends and joined by "; ".
    EXPECT_EQ(result.message, "Komputer tidak dapat dikunci: No session; no screensaver");
}

// The stand-in writes its arguments and the clock in nanoseconds, one line per call.
std::vector<std::pair<std::string, long long>> timed_calls(const Sandbox &sandbox, const std::string &program) {
    std::vector<std::pair<std::string, long long>> calls;
    std::istringstream in(orva::test::read_file(sandbox.root() / (program + ".log")));
    for (std::string line; std::getline(in, line);) {
        // The arguments contain spaces themselves, so the split is at the last one: "set-mute
        // @DEFAULT_AUDIO_SINK@ toggle 1700" gives the arguments up to "toggle" and the time 1700.
        const auto space = line.rfind(' ');
        calls.emplace_back(line.substr(0, space), std::stoll(line.substr(space + 1)));
    }
    return calls;
}

TEST_F(SystemTest, VolumePressesArePacedAndClamped) {
    const auto log = (sandbox.root() / "wpctl.log").string();
    orva::test::add_script(sandbox, "wpctl", "echo \"$* $(/bin/date +%s%N)\" >> '" + log + "'");
    struct Case {
        orva::VolumeChange change;
        int steps;
        std::size_t presses;
        const char *args;
        const char *message;
    };
    // Steps are held between 1 and 20: 0 still presses once, 3 presses three times and 50 stops at
    // 20. Mute ignores the count, since a second toggle would undo the first.
    const Case cases[] = {
        {orva::VolumeChange::Up, 3, 3, "set-volume @DEFAULT_AUDIO_SINK@ 2%+", "Volume telah dinaikkan."},
        {orva::VolumeChange::Down, 0, 1, "set-volume @DEFAULT_AUDIO_SINK@ 2%-", "Volume telah diturunkan."},
        {orva::VolumeChange::Up, 50, 20, "set-volume @DEFAULT_AUDIO_SINK@ 2%+", "Volume telah dinaikkan."},
        {orva::VolumeChange::Mute, 9, 1, "set-mute @DEFAULT_AUDIO_SINK@ toggle", "Volume telah mute/unmute."},
    };
    for (const auto &c : cases) {
        // Each case starts without a log, so the presses of the case before are not counted again.
        fs::remove(log);
        const auto result = actions.volume(c.change, c.steps);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.message, c.message);
        const auto calls = timed_calls(sandbox, "wpctl");
        ASSERT_EQ(calls.size(), c.presses) << c.message << " " << c.steps;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].first, c.args);
            if (i > 0) {
                // At least 30 ms must lie between neighbouring presses, so the 20 presses of the
                // clamped case take no less than 19 x 30 = 570 ms.
                EXPECT_GE(calls[i].second - calls[i - 1].second, 30'000'000) << "press " << i;
            }
        }
    }
}

TEST_F(SystemTest, VolumeUsesWhicheverMixerIsInstalled) {
    sandbox.add_recorder("amixer");
    actions.volume(orva::VolumeChange::Down, 1);
    EXPECT_EQ(sandbox.recorded("amixer"), (Calls{{"-q", "set", "Master", "2%-"}}));
    // amixer stays installed, so this also shows that pactl is chosen ahead of it.
    sandbox.add_recorder("pactl");
    actions.volume(orva::VolumeChange::Mute);
    EXPECT_EQ(sandbox.recorded("pactl"), (Calls{{"set-sink-mute", "@DEFAULT_SINK@", "toggle"}}));
    // Nothing to press with is still no failure: the key press has no answer on Windows either.
    fs::remove(sandbox.bin() / "pactl");
    fs::remove(sandbox.bin() / "amixer");
    EXPECT_TRUE(actions.volume(orva::VolumeChange::Up, 1).success);
}

TEST_F(SystemTest, ScreenshotsNeverOverwriteEachOther) {
    // import writes a stand-in image to the file it is given.
    orva::test::add_script(sandbox, "import", "printf '%s' \"$*\" > \"$3\"");
    std::vector<fs::path> files;
    for (int i = 0; i < 3; ++i) {
        const auto result = actions.screenshot();
        ASSERT_TRUE(result.success) << result.message;
        ASSERT_TRUE(result.data.has_value());
        files.emplace_back(result.data->at("path").get<std::string>());
        EXPECT_EQ(result.message, "Screenshot disimpan di " + files.back().string());
        EXPECT_EQ(orva::test::read_file(files.back()), "-window root " + files.back().string());
    }
    // Names carry the time to the second, so shots within one second need a suffix: the first has
    // none, the next get -2 and -3. The suffix is optional here because the clock may tick between
    // shots.
    static const std::regex name(R"(ORVA-\d{8}-\d{6}(-[23])?\.png)");
    for (const auto &file : files) {
        EXPECT_EQ(file.parent_path(), screenshots());
        EXPECT_TRUE(std::regex_match(file.filename().string(), name)) << file;
    }
    EXPECT_NE(files[0], files[1]);
    EXPECT_NE(files[1], files[2]);
    EXPECT_NE(files[0], files[2]);

    // grim comes first when it is there.
    orva::test::add_script(sandbox, "grim", "printf 'grim' > \"$1\"");
    // import is still installed, so the content "grim" can only come from the preferred tool.
    const auto result = actions.screenshot();
    EXPECT_EQ(orva::test::read_file(result.data->at("path").get<std::string>()), "grim");
}

TEST_F(SystemTest, AFailedScreenshotLeavesNoFile) {
    auto result = actions.screenshot();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Screenshot gagal: tiada alat tangkapan skrin ditemui (grim, gnome-screenshot, import)");

    orva::test::add_script(sandbox, "gnome-screenshot", "echo '  tiada paparan  ' >&2; exit 1");
    result = actions.screenshot();
    EXPECT_FALSE(result.success);
    // The tool's error output is trimmed before it goes into the message: the spaces round "tiada
    // paparan" are gone.
    EXPECT_EQ(result.message, "Screenshot gagal: tiada paparan");
    // is_empty throws for a path that doesn't exist, so the folder itself must be there even
    // though no shot succeeded.
    EXPECT_TRUE(fs::is_empty(screenshots()));
}

TEST_F(SystemTest, StatusAndAccessReports) {
    const auto status = actions.system_status();
    EXPECT_TRUE(status.success);
    // The figures come from the machine running the test, so only their shape is checked: a whole
    // RAM percentage, disk sizes with one decimal and at least one CPU.
    static const std::regex message(R"(Status sistem: RAM digunakan \d{1,3}%\. Storan bebas \d+\.\d GB daripada )"
                                    R"(\d+\.\d GB\. Sistem Linux \S+, [1-9]\d* logical CPU\.)");
    EXPECT_TRUE(std::regex_match(status.message, message)) << status.message;
    ASSERT_TRUE(status.data.has_value());
    EXPECT_TRUE(status.data->at("ram").is_number_integer());
    EXPECT_TRUE(status.data->at("disk_free").is_number_float());

    const auto access = actions.access_status();
    // The expected wording follows the effective user, so the test holds both as root and as an
    // ordinary user.
    const bool root = ::geteuid() == 0;
    EXPECT_EQ(access.message, std::string("Akses ORVA: ") + (root ? "Administrator" : "pengguna Windows biasa") +
                                  ". Pemacu yang boleh dilihat: " + sandbox.home().string());
    EXPECT_EQ(access.data->at("admin"), root);
    EXPECT_EQ(access.data->at("drives"), sandbox.home().string());
}

} // namespace
