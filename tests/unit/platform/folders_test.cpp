/*
 * Tests how the user's desktop, download and similar folders are found, how paths are brought to
 * one canonical form, and how existence is judged for links. The fixture points HOME at a fresh
 * temporary folder and clears XDG_CONFIG_HOME, so the real settings of whoever runs the tests play
 * no part. Both variables belong to the whole process, so they are saved before the change and put
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "orva/platform/folders.hpp"

namespace fs = std::filesystem;
using orva::platform::UserFolder;

namespace {

// A temporary HOME with its own XDG config folder, put back afterwards.
class FoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A home of its own for each test: the folders are read once per home.
        static int counter = 0;
        // The process id separates test programs running at the same time, and the counter
        // separates tests within one program.
        root_ = fs::temp_directory_path() /
                ("orva-folders-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // An earlier process with the same id may have left a folder behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "home" / ".config");
        // Needs an existing path, so it comes after the folders are created. The temporary folder
        // may itself lie behind a link, and the expected paths below would then not match.
        root_ = fs::canonical(root_);
        save("HOME", old_home_);
        save("XDG_CONFIG_HOME", old_config_);
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        restore("HOME", old_home_);
        restore("XDG_CONFIG_HOME", old_config_);
        fs::remove_all(root_);
    }
    // Leaves the optional empty when the variable is not set, so that restore() can unset it again
    // instead of setting it to an empty string.
    static void save(const char *name, std::optional<std::string> &into) {
        if (const char *v = std::getenv(name))
            into = v;
    }
    static void restore(const char *name, const std::optional<std::string> &value) {
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    fs::path home() const { return root_ / "home"; }

    fs::path root_;
    std::optional<std::string> old_home_, old_config_;
};

} // namespace

TEST_F(FoldersTest, UserFoldersFallBackToEnglishNamesUnderHome) {
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Desktop), home() / "Desktop");
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Downloads), home() / "Downloads");
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Videos), home() / "Videos");
}

TEST_F(FoldersTest, UserFoldersFollowUserDirsDirs) {
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the first lookup.
    std::ofstream(home() / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                            "XDG_DESKTOP_DIR=\"$HOME/Meja Kerja\"\n"
                                                            "XDG_DOWNLOAD_DIR=\"/srv/muat turun\"\n"
                                                            "XDG_PICTURES_DIR=\"$HOME\"\n"
                                                            "XDG_MUSIC_DIR=relative\n";
    // "$HOME" is expanded and an absolute path is taken as it stands. The relative value for Music
    // is ignored and Documents is not listed, so both fall back to the English names.
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Desktop), home() / "Meja Kerja");
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Downloads), fs::path("/srv/muat turun"));
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Pictures), home());
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Music), home() / "Music"); // unreadable line
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Documents), home() / "Documents");

    // XDG_CONFIG_HOME moves the file.
    fs::create_directories(root_ / "conf");
    std::ofstream(root_ / "conf" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumen\"\n";
    ::setenv("XDG_CONFIG_HOME", (root_ / "conf").c_str(), 1);
    // HOME has not changed, so the new config location alone must cause a fresh read.
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Documents), home() / "Dokumen");
    // The second file has no desktop line. The entry from the first file must not linger.
    EXPECT_EQ(orva::platform::user_folder(UserFolder::Desktop), home() / "Desktop");
}

TEST_F(FoldersTest, CanonicalFormFollowsLinksAndKeepsAMissingTail) {
    fs::create_directories(root_ / "real" / "inner");
    fs::create_directory_symlink(root_ / "real", root_ / "link");
    struct Case {
        fs::path input;
        fs::path expected;
    };
    // Links are resolved as far as the path exists, and the missing rest is appended. "." and ".."
    // are worked out even behind a missing folder, so "missing/../x" becomes "x", and a trailing
    // slash is dropped.
    const Case cases[] = {
        {root_ / "link" / "inner", root_ / "real" / "inner"},
        {root_ / "link" / "missing" / "deeper", root_ / "real" / "missing" / "deeper"},
        {root_ / "real" / "." / "inner" / ".." / "inner", root_ / "real" / "inner"},
        {root_ / "real" / "missing" / ".." / "x", root_ / "real" / "x"},
        {root_ / "real" / "inner" / "", root_ / "real" / "inner"},
        {"/", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orva::platform::canonical_form(c.input), c.expected) << c.input;
}

TEST_F(FoldersTest, ExistenceCountsADanglingLinkAsSomethingThere) {
    fs::create_directories(root_ / "dir");
    std::ofstream(root_ / "file") << "x";
    // The target is not created, so the link leads nowhere.
    fs::create_symlink(root_ / "gone", root_ / "dangling");
    EXPECT_TRUE(orva::platform::exists(root_ / "dir"));
    EXPECT_TRUE(orva::platform::is_dir(root_ / "dir"));
    EXPECT_FALSE(orva::platform::is_file(root_ / "dir"));
    EXPECT_TRUE(orva::platform::is_file(root_ / "file"));
    // The link itself counts, unlike with std::filesystem::exists, which follows it and reports
    // false. is_file does look at the target, so it says no for the same path.
    EXPECT_TRUE(orva::platform::exists(root_ / "dangling"));
    EXPECT_FALSE(orva::platform::is_file(root_ / "dangling"));
    EXPECT_FALSE(orva::platform::exists(root_ / "nothing"));
}
