// The window's command line, as a user starts the real program: what it prints, how it exits,
// and where it keeps its data.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "orva/platform/process.hpp"
#include "orva/version.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

// Runs `program` from `dir`/work with HOME and XDG_DATA_HOME inside `dir`, and without any
// display: a program that started Qt here would fail.
platform::RunResult run_without_display(const TempDir &dir, const fs::path &program,
                                        const std::vector<std::string> &args) {
    fs::create_directories(dir / "work");
    fs::create_directories(dir / "home");
    std::vector<std::string> argv{"env",
                                  "-C",
                                  (dir / "work").string(),
                                  "-u",
                                  "DISPLAY",
                                  "-u",
                                  "WAYLAND_DISPLAY",
                                  "-u",
                                  "QT_QPA_PLATFORM",
                                  "HOME=" + (dir / "home").string(),
                                  "XDG_DATA_HOME=" + (dir / "data").string(),
                                  program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return platform::run(argv, std::chrono::seconds(30));
}

// A program outside its build tree keeps its data under XDG_DATA_HOME, so whatever it would
// write by default lands inside the sandbox. A hard link is enough where the file system
// allows it; the program is large.
fs::path program_outside_build_tree(const TempDir &dir) {
    fs::create_directories(dir / "bin");
    const auto linked = dir / "bin" / "orva";
    std::error_code ec;
    fs::create_hard_link(ORVA_WINDOW_PATH, linked, ec);
    if (ec)
        fs::copy_file(ORVA_WINDOW_PATH, linked);
    return linked;
}

TEST(WindowOptions, HelpVersionAndWrongOptionsAnswerWithoutADisplayAndWriteNothing) {
    TempDir dir;
    const auto program = program_outside_build_tree(dir);
    const std::string usage = "Penggunaan: orva [--project-root FOLDER] [--data-root FOLDER]\n";
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string out_start;
        std::string err_start;
    };
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--data-root", (dir / "elsewhere").string(), "--help"}, 0, usage, ""},
        {{"--version"}, 0, std::string("orva ") + VERSION + "\n", ""},
        {{"--warna"}, 2, "", "orva: pilihan tidak dikenali: --warna\n" + usage},
        {{"--data-root"}, 2, "", "orva: --data-root memerlukan nama folder\n"},
        {{"--project-root", (dir / "elsewhere").string(), "-platform", "xcb"},
         2,
         "",
         "orva: pilihan tidak dikenali: -platform\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto result = run_without_display(dir, program, c.args);
        ASSERT_TRUE(result.started) << result.start_error;
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_TRUE(result.out.starts_with(c.out_start)) << result.out;
        EXPECT_TRUE(result.err.starts_with(c.err_start)) << result.err;
        if (c.out_start.empty()) {
            EXPECT_EQ(result.out, "");
        }
        if (c.err_start.empty()) {
            EXPECT_EQ(result.err, "");
        }
        EXPECT_TRUE(fs::is_empty(dir / "work"));
        EXPECT_TRUE(fs::is_empty(dir / "home"));
        EXPECT_FALSE(fs::exists(dir / "data"));
        EXPECT_FALSE(fs::exists(dir / "elsewhere"));
    }
    // The help lists every option, the shared ones last.
    const auto help = run_without_display(dir, program, {"--help"}).out;
    for (const char *option : {"--project-root", "--data-root", "--version", "--help"})
        EXPECT_NE(help.find(std::string("\n  ") + option + " "), std::string::npos) << option;
}

// The window opens its store where it is told; without a data root beside a project root, the
// data is kept in the project root, as orva-cli keeps it. Run outside the build tree, a program
// that ignored the options would still write only inside the sandbox.
TEST(WindowOptions, TheStoreIsMadeInTheFolderGiven) {
    struct Case {
        const char *name;
        std::vector<std::string> args;
        fs::path store;
    };
    TempDir dir;
    const auto program = program_outside_build_tree(dir);
    const Case cases[] = {
        {"data root", {"--data-root", (dir / "given").string()}, dir / "given" / "database" / "orva.db"},
        {"project root alone",
         {"--project-root", (dir / "project").string()},
         dir / "project" / "database" / "orva.db"},
    };
    fs::create_directories(dir / "home");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv{"env",
                                      "HOME=" + (dir / "home").string(),
                                      "XDG_DATA_HOME=" + (dir / "xdg").string(),
                                      "QT_QPA_PLATFORM=offscreen",
                                      "ORVA_EXIT_AFTER_FIRST_FRAME=1",
                                      ORVA_WINDOW_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = platform::run(argv, std::chrono::seconds(60));
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_TRUE(result.out.starts_with("first-frame ")) << result.out;
        EXPECT_TRUE(fs::is_regular_file(c.store));
        EXPECT_FALSE(fs::exists(dir / "xdg" / "ORVA AI"));
    }
}

} // namespace
} // namespace orva::test
