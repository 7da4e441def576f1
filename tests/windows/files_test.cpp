#include <gtest/gtest.h>

#include "orva/actions/windows_actions.hpp"
#include "orva/platform/files.hpp"
#include "orva/text/path.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The Recycle Bin round trip: the item leaves its folder and arrives where the shell keeps
// deleted items. Wine keeps them in the freedesktop trash, which the test run maps to a drive
// and names in ORVA_TEST_TRASH.
TEST(WindowsFiles, RecycleMovesTheItemToTheBinAndDeletesNothing) {
    orva::test::Sandbox sandbox;
    orva::WindowsActions actions;
    const auto file = sandbox.desktop() / "nota lama.txt";
    orva::test::write_file(file, "isi");
    const auto result = actions.recycle(file);
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.message, "nota lama.txt telah dipindahkan ke Recycle Bin.");
    EXPECT_FALSE(fs::exists(file));
    const auto kept = sandbox.trash_files() / "nota lama.txt";
    EXPECT_TRUE(fs::exists(kept)) << kept.string();
    EXPECT_EQ(orva::test::read_file(kept), "isi");
    EXPECT_TRUE(fs::exists(sandbox.trash_info() / "nota lama.txt.trashinfo"));

    const auto missing = actions.recycle(sandbox.desktop() / "tiada.txt");
    EXPECT_FALSE(missing.success);
}

TEST(WindowsFiles, CreateCopyMoveAndRenameNeverReplace) {
    orva::test::Sandbox sandbox;
    orva::WindowsActions actions;
    const auto folder = sandbox.documents() / "Projek Baru";
    ASSERT_TRUE(actions.create_folder(folder).success);
    EXPECT_FALSE(actions.create_folder(folder).success);
    const auto file = folder / "a.txt";
    ASSERT_TRUE(actions.create_file(file).success);
    EXPECT_EQ(orva::platform::create_new_file(file), std::errc::file_exists);
    ASSERT_TRUE(actions.copy_path(file, sandbox.desktop()).success);
    EXPECT_TRUE(fs::exists(sandbox.desktop() / "a.txt"));
    EXPECT_FALSE(actions.move_path(file, sandbox.desktop()).success) << "a.txt is there already";
    EXPECT_TRUE(fs::exists(file));
    ASSERT_TRUE(actions.rename_path(file, "b.txt").success);
    EXPECT_TRUE(fs::exists(folder / "b.txt"));
    EXPECT_EQ(actions.deletion_summary(folder), "folder Projek Baru yang mengandungi 1 item");
}

// Created in one run, filled by the user, recycled and taken back out of the Recycle Bin in the
// next: the folder is home again with what was in it, and the bin keeps nothing of it.
TEST(WindowsFiles, UndoBringsARecycledFolderBackWithItsContent) {
    orva::test::Sandbox sandbox;
    const orva::test::CliRun run{sandbox.root() / "project", sandbox.root() / "data", {}};
    const auto folder = sandbox.home() / orva::text::to_path("Laporan Ëmak");
    const auto made = orva::test::run_cli_json(run, {"buat folder Laporan Ëmak"}, sandbox.home());
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(fs::is_directory(folder)) << made[0];
    orva::test::write_file(folder / "nota.txt", "isi penting");

    const auto replies = orva::test::run_cli_json(
        run, {"padam folder Laporan Ëmak", "sahkan", "urungkan", "sahkan", "sejarah tindakan"}, sandbox.home());
    ASSERT_EQ(replies.size(), 5u);
    ASSERT_FALSE(fs::exists(sandbox.trash_files() / "nota.txt"));
    EXPECT_TRUE(replies[1].ends_with("telah dipindahkan ke Recycle Bin.")) << replies[1];
    EXPECT_NE(replies[2].find("Urungkan: pulihkan \u2018Laporan \u00cbmak\u2019 dari Recycle Bin ke " +
                              orva::text::utf8(sandbox.home())),
              std::string::npos)
        << replies[2];
    EXPECT_EQ(replies[3], "Tindakan diurungkan: \u2018Laporan \u00cbmak\u2019 telah dipulihkan ke " +
                              orva::text::utf8(sandbox.home()) + ".");
    EXPECT_EQ(orva::test::read_file(folder / "nota.txt"), "isi penting");
    EXPECT_NE(replies[4].find("sudah diurungkan"), std::string::npos) << replies[4];
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(sandbox.trash_files(), ec)) << "the bin still holds the folder";
    EXPECT_TRUE(fs::is_empty(sandbox.trash_info(), ec)) << "its record is left behind";

    // The folder now holds what the user put there after creating it: taking the creation back
    // would lose that, and is refused.
    const auto again = orva::test::run_cli_json(run, {"urungkan"}, sandbox.home());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], "Tidak boleh diurungkan: \u2018Laporan \u00cbmak\u2019 telah diubah selepas tindakan itu.");
    EXPECT_EQ(orva::test::read_file(folder / "nota.txt"), "isi penting");
}

} // namespace
