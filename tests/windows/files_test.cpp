#include <gtest/gtest.h>

#include "orva/actions/windows_actions.hpp"
#include "orva/platform/files.hpp"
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

} // namespace
