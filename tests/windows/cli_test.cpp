#include <gtest/gtest.h>

#include "orva/core/engine.hpp"
#include "orva/text/path.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/sandbox.hpp"

namespace {

// orva-cli.exe, started as a Windows program, answers help, arithmetic and a folder command.
TEST(WindowsCli, AnswersHelpArithmeticAndCreatesAFolder) {
    orva::test::Sandbox sandbox;
    const auto replies =
        orva::test::run_cli_json({sandbox.root() / "project", sandbox.root() / "data", {}},
                                 {"bantuan", "berapa 12 tambah 30?", "buat folder Projek Baru"}, sandbox.home());
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0], orva::ORVACore::help_text());
    EXPECT_EQ(replies[1], "Jawapannya ialah 42.");
    EXPECT_EQ(replies[2], "Folder telah dicipta: " + (sandbox.home() / "Projek Baru").string());
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.home() / "Projek Baru"));
}

// Folders named on the command line arrive whole, whatever their script: Windows hands a program
// its arguments in UTF-16.
TEST(WindowsCli, FolderArgumentsKeepTheirNames) {
    orva::test::Sandbox sandbox;
    const auto data = sandbox.root() / orva::text::to_path("data Ëmak جاوي 日本");
    const auto replies =
        orva::test::run_cli_json({sandbox.root() / "project", data, {}}, {"buat folder Uji"}, sandbox.home());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "database" / "orva.db"));
}

} // namespace
