// Shell text run by the real /bin/sh, and PowerShell through a stand-in.
#include <gtest/gtest.h>

#include <chrono>

#include "orva/actions/windows_actions.hpp"
#include "tests/support/sandbox.hpp"

using orva::WindowsActions;
using orva::test::Sandbox;

namespace {

// The suffix starts with a line break and is not counted in the limit: "abcdef" cut at 3 is
// expected as "abc" followed by all of this text.
const std::string CUT = "\n... output dipendekkan oleh ORVA.";

// Googletest builds a new fixture object for each test, so each has its own sandbox and actions.
// The sandbox is declared first and therefore exists before the actions and outlives them.
class ShellTest : public ::testing::Test {
  protected:
    Sandbox box;
    WindowsActions actions;
};

TEST_F(ShellTest, CmdReportsExitCodeAndTheRightStream) {
    struct Case {
        std::string command;
        bool success;
        std::string message;
    };
    // Error output is shown only when standard output is empty: the row with both streams expects
    // "keluar" alone, while "amaran" appears even after success. A shell ended by signal 15 counts
    // as a failure with code 128 + 15 = 143. The byte written as octal 377 is never valid UTF-8,
    // so one replacement character stands in its place.
    const Case cases[] = {
        {"echo hai", true, "Arahan CMD berjaya.\nhai"},
        {"  printf '\\n  ruang  \\n\\n'  ", true, "Arahan CMD berjaya.\nruang"},
        {"true", true, "Arahan CMD berjaya.\nArahan selesai tanpa output."},
        {"echo salah >&2; exit 1", false, "Arahan CMD gagal (kod 1).\nsalah"},
        {"echo keluar; echo salah >&2; exit 3", false, "Arahan CMD gagal (kod 3).\nkeluar"},
        {"echo amaran >&2", true, "Arahan CMD berjaya.\namaran"},
        {"kill -TERM $$", false, "Arahan CMD gagal (kod 143).\nArahan selesai tanpa output."},
        {"printf 'a\\377b'", true, "Arahan CMD berjaya.\na\uFFFDb"},
        // Windows line ends become plain ones; a lone CR stays.
        {"printf 'satu\\r\\ndua\\rtiga\\r\\n'", true, "Arahan CMD berjaya.\nsatu\ndua\rtiga"},
        {"echo \"$HOME\"", true, "Arahan CMD berjaya.\n" + box.home().string()},
        {"   ", false, "Arahan CMD kosong."},
    };
    for (const auto &c : cases) {
        const auto result = actions.run_cmd(c.command);
        EXPECT_EQ(result.success, c.success) << c.command;
        EXPECT_EQ(result.message, c.message) << c.command;
    }
}

TEST_F(ShellTest, OutputIsCutAtFiveThousandCharacters) {
    // Two-byte characters, so a cut in bytes would show.
    const auto exactly = actions.run_cmd("i=0; while [ $i -lt 5000 ]; do printf 'é'; i=$((i+1)); done");
    // Exactly 5000 characters, which are 10000 bytes, must come back whole and without the suffix.
    EXPECT_EQ(
        exactly.message, "Arahan CMD berjaya.\n" + [] {
            std::string s;
            for (int i = 0; i < 5000; ++i)
                s += "é";
            return s;
        }());
    // One character over the limit brings the suffix. The "x" on the error stream must not show,
    // since standard output is not empty.
    const auto over = actions.run_cmd("i=0; while [ $i -lt 5001 ]; do printf 'é'; i=$((i+1)); done; echo x >&2");
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += "é";
    EXPECT_EQ(over.message, "Arahan CMD berjaya.\n" + expected + CUT);

    struct Case {
        std::string value;
        std::size_t limit;
        std::string expected;
    };
    // Trimming comes before measuring: the second row loses its outer blanks, leaving six
    // characters, of which three are kept. A text as long as the limit is not cut. Empty stays
    // empty, so the sentence about missing output is not added here.
    const Case cases[] = {
        {"  abc  ", 5000, "abc"},
        {"\n\tabcdef\n", 3, "abc" + CUT},
        {"abc", 3, "abc"},
        {"", 5000, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowsActions::_clean_process_output(c.value, c.limit), c.expected);
}

TEST_F(ShellTest, TimeLimitKillsASleepingChild) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = actions.run_cmd("echo mula; sleep 30", 1);
    // Ten seconds lies well above the limit of one and well below the sleep of 30, so a slow
    // machine passes but waiting for the child does not.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(result.success);
    // The "mula" printed before the limit is left out of the message.
    EXPECT_EQ(result.message, "Arahan CMD dihentikan selepas 1 saat.");
    // A limit below one second is raised to one.
    EXPECT_EQ(actions.run_cmd("sleep 30", 0).message, "Arahan CMD dihentikan selepas 1 saat.");
    EXPECT_EQ(actions.run_cmd("sleep 30", -5).message, "Arahan CMD dihentikan selepas 1 saat.");
    // One above the maximum still lets a quick command finish.
    EXPECT_EQ(actions.run_cmd("echo cepat", 1000).message, "Arahan CMD berjaya.\ncepat");
}

TEST_F(ShellTest, PowerShellWithoutPwshFailsToStart) {
    ::setenv("PATH", box.bin().c_str(), 1); // nothing else, so no real pwsh either
    const auto result = actions.run_powershell("Get-Process");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "PowerShell gagal dimulakan: No such file or directory: pwsh");
    // Blank text is refused before any start is tried; otherwise this PATH would give the message
    // about the missing program again.
    EXPECT_EQ(actions.run_powershell(" \t ").message, "Arahan PowerShell kosong.");
}

TEST_F(ShellTest, PowerShellGetsItsSwitchesAndTheTextAsOneArgument) {
    box.add_recorder("pwsh", 0, "  Handles  NPM(K)\n");
    const auto result = actions.run_powershell("  Get-Process | Where-Object { $_.CPU -gt 1 }  ");
    EXPECT_TRUE(result.success);
    // Only the outer blanks go; the two spaces between the columns stay.
    EXPECT_EQ(result.message, "Arahan PowerShell berjaya.\nHandles  NPM(K)");
    const auto calls = box.recorded("pwsh");
    ASSERT_EQ(calls.size(), 1u);
    // The script arrives trimmed as one last argument, with its pipe, braces and $_ intact, which
    // shows that no shell interpreted it on the way.
    EXPECT_EQ(calls[0],
              (std::vector<std::string>{"-NoLogo", "-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass",
                                        "-Command", "Get-Process | Where-Object { $_.CPU -gt 1 }"}));
    box.add_recorder("pwsh", 1);
    EXPECT_EQ(actions.run_powershell("Stop-Computer").message,
              "Arahan PowerShell gagal (kod 1).\nArahan selesai tanpa output.");
}

} // namespace
