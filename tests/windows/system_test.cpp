/*
 * Checks what the program learns from Windows and what it asks of it: status figures, locking,
 * shutdown and the places to look for the model server. Figures from the real machine are held to
 * patterns and ranges, as their values differ between computers. Calls that would disturb the
 * session are skipped or caught by a recorder.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <regex>

#include "orva/actions/windows_actions.hpp"
#include "orva/platform/environment.hpp"
#include "orva/platform/folders.hpp"
#include "orva/platform/model_server.hpp"
#include "orva/platform/system_info.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/scoped_env.hpp"

namespace {

TEST(WindowsSystem, StatusComesFromTheWin32Calls) {
    orva::WindowsActions actions;
    const auto status = actions.system_status();
    ASSERT_TRUE(status.success) << status.message;
    // The pattern demands a point as the decimal mark and a processor count that does not start
    // with 0, so a failed count of zero would not pass.
    EXPECT_TRUE(std::regex_match(
        status.message, std::regex(R"(Status sistem: RAM digunakan \d{1,3}%\. Storan bebas \d+\.\d GB daripada )"
                                   R"(\d+\.\d GB\. Sistem Windows \d+\.\d+\.\d+, [1-9]\d* logical CPU\.)")))
        << status.message;
    const int load = orva::platform::memory_load_percent();
    EXPECT_GT(load, 0);
    EXPECT_LE(load, 100);
    // The folder need not exist: the answer has to come from the drive that would hold it.
    const auto space = orva::platform::disk_space("C:\\Tiada\\Folder");
    EXPECT_GT(space.total_bytes, 0u);
    EXPECT_LE(space.free_bytes, space.total_bytes);
    const auto drives = orva::platform::drive_roots();
    EXPECT_NE(std::find(drives.begin(), drives.end(), std::filesystem::path("C:\\")), drives.end());
}

// Wine does not lock sessions: what the user reads is the system's own reason.
TEST(WindowsSystem, LockFailureCarriesTheSystemsReason) {
    // This must come before lock_pc, which on real Windows would lock the screen of whoever runs
    // the tests.
    if (!orva::platform::get_env("ORVA_UNDER_WINE"))
        GTEST_SKIP() << "locks the real session outside Wine";
    orva::WindowsActions actions;
    const auto result = actions.lock_pc();
    EXPECT_FALSE(result.success);
    const std::string lead = "Komputer tidak dapat dikunci: ";
    EXPECT_TRUE(result.message.starts_with(lead)) << result.message;
    // The lead alone would pass the check above; more than three further characters are required
    // so that a bare full stop does not count as a reason.
    EXPECT_GT(result.message.size(), lead.size() + 3) << result.message;
}

TEST(WindowsSystem, ShutdownRunsShutdownExeWithSeconds) {
    orva::test::Sandbox sandbox;
    // The recorder must be in place before the first action, as it receives the commands in place
    // of the real program and keeps their arguments.
    sandbox.add_recorder("shutdown.exe");
    orva::WindowsActions actions;
    // The delay is given in minutes and passed on in seconds: 5 becomes "300", and the restart's 0
    // stays "0".
    EXPECT_TRUE(actions.shutdown(5).success);
    EXPECT_TRUE(actions.restart(0).success);
    EXPECT_TRUE(actions.cancel_shutdown().success);
    EXPECT_EQ(sandbox.recorded("shutdown.exe"),
              (std::vector<std::vector<std::string>>{{"/s", "/t", "300"}, {"/r", "/t", "0"}, {"/a"}}));
}

} // namespace

namespace {

// The installer's homes come first, the user's before the machine's; the search path last.
TEST(WindowsSystem, TheLocalModelServerIsLookedForWhereItsInstallerPutsIt) {
    orva::test::Sandbox sandbox;
    const auto local = sandbox.root() / "Local";
    const auto programs = sandbox.root() / "Program Files";
    // The test creates neither folder, so the result lists candidates to try and not servers
    // found.
    orva::test::ScopedEnv env{{"LOCALAPPDATA", local.string()}, {"ProgramFiles", programs.string()}};
    const auto locations = orva::platform::local_model_server_locations();
    ASSERT_GE(locations.size(), 2u);
    EXPECT_EQ(locations[0], local / "Programs" / "Ollama" / "ollama.exe");
    EXPECT_EQ(locations[1], programs / "Ollama" / "ollama.exe");
}

} // namespace
