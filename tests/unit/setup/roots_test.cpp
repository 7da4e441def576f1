// Where the shipped files are read from and where the program writes.
#include <cstdlib>

#include <gtest/gtest.h>

#include "orva/setup/roots.hpp"
#include "tests/support/sandbox.hpp"

namespace orva::test {
namespace {

// Lays out a source tree and a build tree inside a sandbox. The prefix is only a path and is never
// created, and no executable is written either, so choose_roots has to work from the path it is
// given.
class RootsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(source / "config" / "settings.json", "{}");
        std::filesystem::create_directories(build / "app");
    }

    // Declared first because the paths below are built from its root, and members are initialised
    // in the order of their declaration.
    Sandbox sandbox;
    std::filesystem::path source = sandbox.root() / "src";
    std::filesystem::path build = sandbox.root() / "build";
    std::filesystem::path prefix = sandbox.root() / "usr";
};

TEST_F(RootsTest, FromTheBuildTreeBothAreTheSourceTree) {
    const auto roots = choose_roots(build / "app" / "orva", source, build);
    EXPECT_EQ(roots.project, source);
    EXPECT_EQ(roots.data, source);
}

TEST_F(RootsTest, InstalledTheShippedFilesAreBesideTheProgramAndTheDataInTheUserDataFolder) {
    struct Case {
        const char *name;
        std::filesystem::path executable;
        std::optional<std::string> xdg_data_home;
        std::filesystem::path data;
    };
    // An unset, an empty and a relative XDG_DATA_HOME must all fall back to .local/share under the
    // home folder; only an absolute one is used.
    const Case cases[] = {
        {"xdg data home", prefix / "bin" / "orva", sandbox.data_home().string(), sandbox.data_home() / "ORVA AI"},
        {"no xdg data home", prefix / "bin" / "orva", std::nullopt, sandbox.home() / ".local/share/ORVA AI"},
        {"empty xdg data home", prefix / "bin" / "orva", "", sandbox.home() / ".local/share/ORVA AI"},
        {"relative xdg data home", prefix / "bin" / "orva", "rel/data", sandbox.home() / ".local/share/ORVA AI"},
        // A folder whose name only begins like the build folder's is not inside it.
        {"beside the build tree", sandbox.root() / "build2" / "bin" / "orva", sandbox.data_home().string(),
         sandbox.data_home() / "ORVA AI"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // nullopt removes the variable, while an empty string sets it to nothing, so the two cases
        // stay distinct.
        if (c.xdg_data_home)
            setenv("XDG_DATA_HOME", c.xdg_data_home->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        const auto roots = choose_roots(c.executable, source, build);
        // Two levels up from the program, then share/orva: usr/bin/orva gives usr/share/orva.
        EXPECT_EQ(roots.project, c.executable.parent_path().parent_path() / "share" / "orva");
        EXPECT_EQ(roots.data, c.data);
    }
}

TEST_F(RootsTest, ABuildTreeWithoutItsSourceTreeCountsAsInstalled) {
    std::filesystem::remove_all(source);
    const auto roots = choose_roots(build / "app" / "orva", source, build);
    // The same two steps up from build/app/orva end at the build folder itself, so the shipped
    // files are expected in build/share/orva.
    EXPECT_EQ(roots.project, build / "share" / "orva");
    EXPECT_EQ(roots.data, sandbox.data_home() / "ORVA AI");
}

} // namespace
} // namespace orva::test
