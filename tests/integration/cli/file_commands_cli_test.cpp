// File and shell commands through the real orva-cli in a sandbox.
#include <gtest/gtest.h>

#include "orva/core/engine.hpp"
#include "orva/database/database.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/sandbox.hpp"

namespace fs = std::filesystem;

namespace {

using orva::test::confirmation;

// Six input lines go through one run of the program. "sahkan" and "ya" only answer the questions
// before them, so four actions are carried out and four audit rows are expected.
TEST(CliFileCommands, CreateCopyRecycleAndShellTextInASandbox) {
    orva::test::Sandbox box;
    orva::test::write_file(box.home() / "nota.txt", "isi nota");
    fs::create_directories(box.root() / "project" / "config");
    const auto home = box.home();

    // The last argument is the sandbox home, and the expected replies place the bare names from
    // the commands, such as "Projek Baru", under it.
    const auto replies = orva::test::run_cli_json({box.root() / "project", box.root() / "data", box.environment()},
                                                  {"buat folder Projek Baru", "salin fail nota.txt ke Projek Baru",
                                                   "padam fail nota.txt", "sahkan", "cmd: echo hai", "ya"},
                                                  home);
    // One entry per input line, in order. The entries are used again below as audit details, so
    // their positions matter. "isi nota" is 8 bytes, about 0.008 KB, which the question shows as
    // 0.0 KB.
    const std::vector<std::string> expected{
        "Folder telah dicipta: " + (home / "Projek Baru").string(),
        "nota.txt telah disalin ke " + (home / "Projek Baru" / "nota.txt").string(),
        confirmation("Pindahkan fail nota.txt (0.0 KB) ke Recycle Bin?\nLokasi: " + (home / "nota.txt").string()),
        "nota.txt telah dipindahkan ke Recycle Bin.",
        confirmation("Jalankan arahan CMD ini?\n\nCMD:\necho hai"),
        "Arahan CMD berjaya.\nhai",
    };
    EXPECT_EQ(replies, expected);

    // The copy was made before the original was recycled, so it has to survive with its own
    // content.
    EXPECT_EQ(orva::test::read_file(home / "Projek Baru" / "nota.txt"), "isi nota");
    EXPECT_FALSE(fs::exists(home / "nota.txt"));
    // The recycled file keeps its content, and a .trashinfo file beside it describes the entry, as
    // the desktop trash layout requires.
    EXPECT_EQ(orva::test::read_file(box.trash_files() / "nota.txt"), "isi nota");
    EXPECT_TRUE(fs::exists(box.trash_info() / "nota.txt.trashinfo"));

    orva::ORVADatabase db(box.root() / "data" / "database" / "orva.db");
    // The store hands rows back newest first. Reversing them lines them up with the order of the
    // commands.
    auto rows = db.recent_audit(100);
    std::reverse(rows.begin(), rows.end());
    // This has to stop the test on a mismatch, because the loop below uses the row count to index
    // the four entries of want.
    ASSERT_EQ(rows.size(), 4u);
    struct Row {
        std::string action, risk;
        std::int64_t success;
        std::string details;
    };
    // Entries 2 and 4 of expected are questions and leave no row. A confirmed action is recorded
    // once, with the text of the reply that followed the confirmation as its details.
    const Row want[] = {
        {"create_folder", "safe", 1, expected[0]},
        {"copy_path", "sensitive", 1, expected[1]},
        {"recycle", "critical", 1, expected[3]},
        {"run_cmd", "critical", 1, expected[5]},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].action, want[i].action);
        EXPECT_EQ(rows[i].risk, want[i].risk);
        EXPECT_EQ(rows[i].success, want[i].success);
        EXPECT_EQ(rows[i].details, want[i].details);
    }
}

} // namespace
