#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "orva/actions/windows_actions.hpp"
#include "orva/platform/environment.hpp"
#include "orva/platform/process.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// This test program doubles as the grandchild of the time-limit test: started with
// ORVA_TEST_SLEEPER naming a folder, it marks that it started, sleeps, marks that it finished
// and exits before any test runs.
const bool sleeper = [] {
    const auto folder = orva::platform::get_env("ORVA_TEST_SLEEPER");
    if (!folder)
        return false;
    orva::test::write_file(fs::path(*folder) / "started", "");
    std::this_thread::sleep_for(std::chrono::seconds(4));
    orva::test::write_file(fs::path(*folder) / "finished", "");
    std::exit(0);
}();

TEST(WindowsShell, CmdTextGivesItsExitCodeAndBothStreams) {
    const auto both = orva::platform::run_shell({"echo keluar& echo ralat 1>&2& exit 3"}, std::chrono::seconds(60));
    ASSERT_TRUE(both.started) << both.start_error;
    EXPECT_EQ(both.exit_code, 3);
    EXPECT_EQ(both.out, "keluar\r\n");
    EXPECT_EQ(both.err, "ralat \r\n");

    orva::WindowsActions actions;
    struct Case {
        const char *command;
        std::string message;
        bool success;
    };
    const Case cases[] = {
        {"echo hi & exit 3", "Arahan CMD gagal (kod 3).\nhi", false},
        {"echo satu \"dua tiga\"", "Arahan CMD berjaya.\nsatu \"dua tiga\"", true},
        {"exit 0", "Arahan CMD berjaya.\nArahan selesai tanpa output.", true},
        {"echo ralat 1>&2 & exit 1", "Arahan CMD gagal (kod 1).\nralat", false},
        {"   ", "Arahan CMD kosong.", false},
        // cmd.exe writes to a pipe in the OEM code page: é is not UTF-8 there.
        {"echo \xC3\xA9", "Arahan CMD berjaya.\n\xEF\xBF\xBD", true},
    };
    for (const auto &c : cases) {
        const auto result = actions.run_cmd(c.command, 60);
        EXPECT_EQ(result.message, c.message) << c.command;
        EXPECT_EQ(result.success, c.success) << c.command;
    }
}

// The limit ends the whole tree: cmd.exe and the program it started.
TEST(WindowsShell, TimeLimitEndsTheChildTree) {
    orva::test::TempDir marks("orva-sleeper");
    orva::platform::set_env("ORVA_TEST_SLEEPER", marks.path().string());
    const auto self = orva::platform::executable_path();
    const auto start = std::chrono::steady_clock::now();
    const auto result = orva::platform::run_shell({"\"" + self.string() + "\""}, std::chrono::milliseconds(1500));
    orva::platform::set_env("ORVA_TEST_SLEEPER", std::nullopt);
    EXPECT_TRUE(result.timed_out);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(fs::exists(marks / "started"));
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_FALSE(fs::exists(marks / "finished")) << "the grandchild outlived the time limit";
}

// Arguments reach the program exactly, whatever their spaces, quotes and backslashes.
TEST(WindowsShell, PowerShellGetsTheTextAsOneArgument) {
    orva::test::Sandbox sandbox;
    sandbox.add_recorder("powershell.exe", 0, "siap");
    orva::WindowsActions actions;
    const std::string texts[] = {"Get-Date", "Write-Output \"a b\" \\\\server\\ end\\", "x \\\"y\\\" z", "ç ü 日本"};
    for (const auto &text : texts) {
        const auto result = actions.run_powershell(text, 60);
        EXPECT_EQ(result.message, "Arahan PowerShell berjaya.\nsiap") << text;
    }
    const auto calls = sandbox.recorded("powershell.exe");
    ASSERT_EQ(calls.size(), std::size(texts));
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], (std::vector<std::string>{"-NoLogo", "-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                                      "Bypass", "-Command", texts[i]}));
}

} // namespace

namespace {

// cmd.exe, started by ORVA, sees every variable but the cloud key's, in any letter case.
TEST(WindowsShell, CmdTextNeverSeesTheCloudKey) {
    orva::test::ScopedEnv env{{"GEMINI_API_KEY", "AIzaORVA-child-key"},
                              {"google_api_key", "AIzaORVA-child-key"},
                              {"ORVA_CHILD_MARK", "nampak"}};
    const auto shown = orva::platform::run_shell({"set"}, std::chrono::seconds(60));
    ASSERT_TRUE(shown.ok()) << shown.start_error << shown.err;
    EXPECT_NE(shown.out.find("ORVA_CHILD_MARK=nampak"), std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.find("AIzaORVA"), std::string::npos) << shown.out;
    EXPECT_EQ(orva::platform::get_env("GEMINI_API_KEY"), "AIzaORVA-child-key");
}

} // namespace
