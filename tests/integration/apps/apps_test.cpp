// Opening applications, folders and files, and closing applications, in a sandbox whose PATH
// holds only recording stand-ins.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "orva/actions/windows_actions.hpp"
#include "orva/platform/process.hpp"
#include "tests/support/stand_ins.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orva::test::Sandbox;
using orva::test::wait_recorded;
using Calls = std::vector<std::vector<std::string>>;

class AppsTest : public ::testing::Test {
  protected:
    Sandbox sandbox;
    orva::WindowsActions actions;

    void SetUp() override {
        orva::test::only_stand_ins_on_path(sandbox);
        for (const char *program : {"xdg-open", "gtk-launch", "gio", "kill"})
            sandbox.add_recorder(program);
        // The sandbox's own data folders only: no menu entries of the machine leak in.
        ::setenv("XDG_DATA_DIRS", (sandbox.root() / "xdg-dirs").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_DATA_DIRS"); }

    void add_entry(const fs::path &folder, const std::string &file, const std::string &body) {
        fs::create_directories((folder / file).parent_path());
        std::ofstream(folder / file) << body;
    }
    void add_app(const std::string &file, const std::string &name, const std::string &extra = "") {
        add_entry(sandbox.data_home() / "applications", file,
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra);
    }
};

TEST_F(AppsTest, FolderWordsAndTypedPathsOpenWithTheDesktop) {
    orva::test::write_file(sandbox.documents() / "nota kerja.txt", "isi");
    struct Case {
        const char *name;
        fs::path opened;
    };
    const Case cases[] = {
        {"Folder Downloads", sandbox.downloads()},
        {"direktori muat turun", sandbox.downloads()},
        {"Downloads.", sandbox.downloads()},
        {"gambar", sandbox.pictures()},
        {"home", sandbox.home()},
        {" \"~/Documents/nota kerja.txt\" ", sandbox.documents() / "nota kerja.txt"},
        {"Documents/../Documents", sandbox.documents()},
        {"${HOME}/Music", sandbox.home() / "Music"},
    };
    std::size_t expected_calls = 0;
    for (const auto &c : cases) {
        const auto result = actions.open_app(c.name);
        EXPECT_TRUE(result.success) << c.name;
        EXPECT_EQ(result.message, "Lokasi sedang dibuka: " + c.opened.string()) << c.name;
        const auto calls = wait_recorded(sandbox, "xdg-open", ++expected_calls);
        ASSERT_EQ(calls.size(), expected_calls) << c.name;
        EXPECT_EQ(calls.back(), std::vector<std::string>{c.opened.string()}) << c.name;
    }
}

TEST_F(AppsTest, ProgramsOnThePathComeBeforeTheAliasTable) {
    sandbox.add_recorder("notepad");
    sandbox.add_recorder("kcalc");
    sandbox.add_recorder("galculator");

    auto result = actions.open_app("Notepad");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, "Baik, Notepad sedang dibuka.");
    EXPECT_EQ(wait_recorded(sandbox, "notepad"), Calls{{}});

    // No program is called "kalkulator": the alias table's first installed calculator starts.
    result = actions.open_app("kalkulator");
    EXPECT_EQ(result.message, "Baik, kalkulator sedang dibuka.");
    EXPECT_EQ(wait_recorded(sandbox, "kcalc"), Calls{{}});
    EXPECT_TRUE(sandbox.recorded("galculator").empty());

    // An alias whose programs are all missing reports the system's reason.
    result = actions.open_app("paint");
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.message.starts_with("Tidak dapat membuka paint: ")) << result.message;
}

TEST_F(AppsTest, TheMenuOpensOnlyASingleMatch) {
    add_app("org.contoh.Saintifik.desktop", "Kalkulator Saintifik");
    add_app("penyunting-teks.desktop", "Penyunting Teks");
    add_app("penyunting-teks-pro.desktop", "Penyunting Teks Pro");
    add_app("kde/imej.desktop", "Penyunting Imej");
    add_app("rahsia.desktop", "Alat Rahsia", "NoDisplay=true\n");
    add_app("lama.desktop", "Alat Lama", "Hidden=true\n");
    add_entry(sandbox.data_home() / "applications", "pautan.desktop",
              "[Desktop Entry]\nType=Link\nName=Pautan Alat\nURL=https://contoh.com\n");
    // An entry of a later data folder is hidden by the same id in an earlier one.
    add_entry(sandbox.root() / "xdg-dirs" / "applications", "lama.desktop",
              "[Desktop Entry]\nType=Application\nName=Alat Lama\nExec=true\n");
    add_entry(sandbox.root() / "xdg-dirs" / "applications", "cuaca.desktop",
              "[Desktop Entry]\nType=Application\nName=Cuaca\\sHari Ini\nExec=true\n");

    struct Case {
        const char *name;
        const char *id; // nullptr: nothing opens
        const char *message;
    };
    const Case cases[] = {
        {"saintifik", "org.contoh.Saintifik.desktop", "Baik, Kalkulator Saintifik sedang dibuka."},
        {"PENYUNTING TEKS", "penyunting-teks.desktop", "Baik, Penyunting Teks sedang dibuka."},
        {"imej", "kde-imej.desktop", "Baik, Penyunting Imej sedang dibuka."},
        {"cuaca hari", "cuaca.desktop", "Baik, Cuaca Hari Ini sedang dibuka."},
        {"penyunting", nullptr, "Aplikasi \u2018penyunting\u2019 tidak ditemui dalam Windows Start Menu."},
        {"alat", nullptr, "Aplikasi \u2018alat\u2019 tidak ditemui dalam Windows Start Menu."},
        {"Rahsia", nullptr, "Aplikasi \u2018Rahsia\u2019 tidak ditemui dalam Windows Start Menu."},
        {"tiada-apa", nullptr, "Aplikasi \u2018tiada-apa\u2019 tidak ditemui dalam Windows Start Menu."},
    };
    std::size_t launches = 0;
    for (const auto &c : cases) {
        const auto result = actions.open_app(c.name);
        EXPECT_EQ(result.message, c.message) << c.name;
        EXPECT_EQ(result.success, c.id != nullptr) << c.name;
        if (c.id) {
            const auto calls = wait_recorded(sandbox, "gtk-launch", ++launches);
            ASSERT_EQ(calls.size(), launches) << c.name;
            EXPECT_EQ(calls.back(), std::vector<std::string>{c.id}) << c.name;
        }
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(sandbox.recorded("gtk-launch").size(), launches);

    // Without gtk-launch the entry's file goes to gio.
    fs::remove(sandbox.bin() / "gtk-launch");
    EXPECT_TRUE(actions.open_app("saintifik").success);
    EXPECT_EQ(wait_recorded(sandbox, "gio"),
              (Calls{{"launch", (sandbox.data_home() / "applications" / "org.contoh.Saintifik.desktop").string()}}));
}

TEST_F(AppsTest, OpenPathNeedsSomethingThere) {
    const auto missing = sandbox.home() / "tiada.txt";
    const auto result = actions.open_path(missing);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Lokasi tidak ditemui: " + missing.string());
    fs::remove(sandbox.bin() / "xdg-open");
    const auto unopenable = actions.open_path(sandbox.home());
    EXPECT_FALSE(unopenable.success);
    EXPECT_TRUE(unopenable.message.starts_with("Tidak dapat membuka lokasi: ")) << unopenable.message;
}

// A process named like a text editor, with a child, so closing must reach both.
struct FakeEditor {
    orva::platform::Process process;
    int child = 0;
};
FakeEditor start_fake_editor(const Sandbox &sandbox) {
    const auto folder = sandbox.root() / "programs";
    fs::create_directories(folder);
    const auto child_file = folder / "child.pid";
    {
        std::ofstream script(folder / "gedit");
        script << "#!/bin/sh\n/bin/sleep 30 &\necho $! > '" << child_file.string() << "'\nwait\n";
    }
    fs::permissions(folder / "gedit", fs::perms::owner_all);
    auto process = orva::platform::Process::start({(folder / "gedit").string()});
    EXPECT_TRUE(process.value.has_value());
    for (int i = 0; i < 500 && !fs::exists(child_file); ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(20ms);
    return {std::move(*process), std::stoi(orva::test::read_file(child_file))};
}

TEST_F(AppsTest, ClosingSignalsTheNamedProcessesAndTheirChildren) {
    auto editor = start_fake_editor(sandbox);
    auto result = actions.close_app(" Notepad. ");
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, " Notepad.  telah ditutup.");
    const auto calls = sandbox.recorded("kill");
    ASSERT_EQ(calls.size(), 1u);
    const auto &argv = calls.front();
    ASSERT_GE(argv.size(), 3u);
    EXPECT_EQ(argv[0], "-TERM");
    // The editor before its child; another editor of this user may be listed too.
    const auto at = [&](int pid) { return std::find(argv.begin(), argv.end(), std::to_string(pid)) - argv.begin(); };
    EXPECT_LT(at(editor.process.pid()), at(editor.child));
    EXPECT_LT(at(editor.child), static_cast<long>(argv.size()));

    // kill refusing is a failure too.
    sandbox.add_recorder("kill", 1);
    result = actions.close_app("notepad");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "notepad tidak sedang berjalan atau tidak boleh ditutup.");
}

TEST_F(AppsTest, ClosingNeedsAKnownAndRunningProgram) {
    auto result = actions.close_app("nota");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Saya tidak mengenali proses untuk \u2018nota\u2019.");
    result = actions.close_app("Microsoft Edge");
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.message, "Microsoft Edge tidak sedang berjalan atau tidak boleh ditutup.");
    EXPECT_TRUE(sandbox.recorded("kill").empty());
}

} // namespace
