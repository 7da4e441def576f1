// Path resolution and the safety rules, in a sandboxed home.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "orva/actions/windows_actions.hpp"
#include "tests/support/sandbox.hpp"

namespace fs = std::filesystem;
using orva::WindowsActions;
using orva::test::Sandbox;
using orva::test::write_file;

namespace {

// Checks how typed text becomes an absolute path and which paths may then be changed or deleted.
// The order matters: resolve_user_path expands variables and follows links first, and the validate
// calls judge the path that results. The later tests cover where a copy or move lands and the
// summary that describes an item to be deleted. Expected values are built from the sandbox's
// folders, while the system rules are checked against real folders such as /etc, which these tests
// only inspect.
class PathsTest : public ::testing::Test {
  protected:
    Sandbox box;
    WindowsActions actions;
};

TEST_F(PathsTest, ResolvesTypedPaths) {
    write_file(box.downloads() / "hanya-di-muat-turun.txt", "x");
    write_file(box.desktop() / "di-meja.txt", "x");
    write_file(box.home() / "di-meja.txt", "x"); // the working folder comes first
    fs::create_directory_symlink("/usr", box.home() / "pautan-usr");
    ::setenv("ORVA_TEST_FOLDER", box.documents().c_str(), 1);
    // Expected paths have their links resolved, so /usr is resolved here too in case it is itself
    // a link.
    const fs::path usr = fs::canonical("/usr");

    struct Case {
        std::string typed;
        fs::path expected;
    };
    // A bare name is looked up in the home first and then in places such as Downloads; if found
    // nowhere it stays a path in the home. Quotes, outer spaces and trailing dots are dropped, so
    // "nota.txt. . " becomes nota.txt. Variable names ignore case, and an unknown one stays as
    // typed and becomes an ordinary folder name. A doubled percent sign gives one, so 100%%/x is x
    // inside the folder 100%. A name after the tilde is a folder beside the home.
    const Case cases[] = {
        {"", box.home()},
        {"   ", box.home()},
        {"hanya-di-muat-turun.txt", box.downloads() / "hanya-di-muat-turun.txt"},
        {"di-meja.txt", box.home() / "di-meja.txt"},
        {"tiada-di-mana-mana.txt", box.home() / "tiada-di-mana-mana.txt"},
        {"  \"Laporan Saya.txt\"  ", box.home() / "Laporan Saya.txt"},
        {"'\"nota.txt\"'", box.home() / "nota.txt"},
        {"nota.txt. . ", box.home() / "nota.txt"},
        {"~", box.home()},
        {"~/Desktop", box.desktop()},
        {"~lain/x", box.root() / "lain" / "x"},
        {"$HOME/Desktop", box.desktop()},
        {"${HOME}/Desktop", box.desktop()},
        {"%HOME%/Desktop", box.desktop()},
        {"%home%/Desktop", box.desktop()},
        {"$orva_test_folder/a", box.documents() / "a"},
        {"%NOSUCHVAR_ORVA%/x", box.home() / "%NOSUCHVAR_ORVA%" / "x"},
        {"$NOSUCHVAR_ORVA/x", box.home() / "$NOSUCHVAR_ORVA" / "x"},
        {"${NOSUCHVAR_ORVA}/x", box.home() / "${NOSUCHVAR_ORVA}" / "x"},
        {"100%%/x", box.home() / "100%" / "x"},
        {"Desktop/../Documents/./baru", box.documents() / "baru"},
        {"pautan-usr/share", usr / "share"},
        {"/tmp/../usr", usr},
    };
    // The brackets make leading and trailing spaces visible when a case fails.
    for (const auto &c : cases)
        EXPECT_EQ(actions.resolve_user_path(c.typed), c.expected) << "typed: [" << c.typed << "]";
    ::unsetenv("ORVA_TEST_FOLDER");
}

TEST_F(PathsTest, ProtectedRootsAreCanonicalAndDistinct) {
    const auto &roots = WindowsActions::PROTECTED_ROOTS();
    // weakly_canonical also accepts a folder this system lacks, where canonical would throw.
    for (const char *folder : {"/etc", "/usr", "/var", "/proc", "/boot"})
        EXPECT_NE(std::find(roots.begin(), roots.end(), fs::weakly_canonical(folder)), roots.end()) << folder;
    for (const auto &root : roots) {
        // Where one system folder is a link to another, both resolve to the same path, which must
        // still be listed once.
        EXPECT_EQ(std::count(roots.begin(), roots.end(), root), 1) << root;
        if (fs::exists(root)) {
            EXPECT_EQ(root, fs::canonical(root));
        }
    }
}

TEST_F(PathsTest, MutationAndDeletionRules) {
    write_file(box.home() / "biasa.txt", "x");
    // Stands for a harmless-looking name in the home that leads to a protected folder. The case
    // below resolves it first, so the rules see /etc/hostname.
    fs::create_directory_symlink("/etc", box.home() / "pautan-etc");
    const auto missing = box.home() / "tiada";
    const std::string root_change = "ORVA menyekat perubahan pada akar pemacu.";
    const std::string root_delete = "ORVA tidak akan memadam akar pemacu.";
    const std::string system_change = "ORVA menyekat perubahan dalam folder sistem Windows.";
    const std::string system_delete = "ORVA menyekat pemadaman dalam folder sistem Windows.";
    const std::string profile = "ORVA menyekat pemadaman folder profil utama.";

    // An empty text means the path is allowed, so one string gives both the verdict and its
    // message.
    struct Case {
        fs::path path;
        std::string mutation;         // require_exists = true; empty when allowed
        std::string mutation_missing; // require_exists = false
        std::string deletion;
    };
    // When the item must exist, its absence is reported before the system rule: /proc/tiada-orva
    // is "not found" for a change or deletion but protected when it may be missing. The folder
    // /tmp is protected while a new name inside it is allowed. The home and its parent may be
    // changed but not deleted.
    const Case cases[] = {
        {"/", root_change, root_change, root_delete},
        {"/usr", system_change, system_change, system_delete},
        {"/usr/bin", system_change, system_change, system_delete},
        {"/etc/passwd", system_change, system_change, system_delete},
        {"/proc/tiada-orva", "Lokasi tidak ditemui: /proc/tiada-orva", system_change,
         "Fail atau folder tidak ditemui: /proc/tiada-orva"},
        // Nothing directly under the root may be made, changed or removed, not even through a
        // path that would create it on the way down.
        {"/usr.lama-orva", "Lokasi tidak ditemui: /usr.lama-orva", system_change,
         "Fail atau folder tidak ditemui: /usr.lama-orva"},
        {"/Projek-orva/dalam", "Lokasi tidak ditemui: /Projek-orva/dalam", system_change,
         "Fail atau folder tidak ditemui: /Projek-orva/dalam"},
        {"/tmp", system_change, system_change, system_delete},
        {"/home", system_change, system_change, system_delete},
        {"/mnt", system_change, system_change, system_delete},
        {"/root", system_change, system_change, system_delete},
        {"/tmp/tiada-orva", "Lokasi tidak ditemui: /tmp/tiada-orva", "",
         "Fail atau folder tidak ditemui: /tmp/tiada-orva"},
        {actions.resolve_user_path("pautan-etc/hostname"), system_change, system_change, system_delete},
        {box.home(), "", "", profile},
        {box.root(), "", "", profile},
        {box.home() / "biasa.txt", "", "", ""},
        {box.desktop(), "", "", ""},
        {missing, "Lokasi tidak ditemui: " + missing.string(), "",
         "Fail atau folder tidak ditemui: " + missing.string()},
    };
    for (const auto &c : cases) {
        // Only cases that expect a rule message are skipped. Those that expect "not found" need
        // the path to be absent and still run.
        if (!fs::exists(c.path) && c.mutation.starts_with("ORVA"))
            continue; // a top-level folder this system lacks
        const auto m = actions.validate_mutation(c.path);
        // This is the question asked before creating something, when absence is no reason to
        // refuse.
        const auto mm = actions.validate_mutation(c.path, orva::MustExist::No);
        const auto d = actions.validate_deletion(c.path);
        // A verdict holds the flag and the message, so an allowed path must also come back without
        // text.
        EXPECT_EQ(m, (orva::Verdict{c.mutation.empty(), c.mutation})) << c.path;
        EXPECT_EQ(mm, (orva::Verdict{c.mutation_missing.empty(), c.mutation_missing})) << c.path;
        EXPECT_EQ(d, (orva::Verdict{c.deletion.empty(), c.deletion})) << c.path;
    }
}

TEST_F(PathsTest, DestinationGoesInsideAnExistingFolderOnly) {
    fs::create_directories(box.home() / "Backup");
    write_file(box.home() / "fail.txt", "x");
    // The source is never created: the choice rests on whether the destination is an existing
    // folder, and the source only lends its name.
    const auto source = box.desktop() / "laporan.docx";
    EXPECT_EQ(actions._destination(source, box.home() / "Backup"), box.home() / "Backup" / "laporan.docx");
    EXPECT_EQ(actions._destination(source, box.home() / "Baru"), box.home() / "Baru");
    // An existing file is returned unchanged, so it is the caller that must refuse to overwrite
    // it.
    EXPECT_EQ(actions._destination(source, box.home() / "fail.txt"), box.home() / "fail.txt");
}

TEST_F(PathsTest, DeletionSummaryOfFilesAndFolders) {
    write_file(box.home() / "kosong.txt", "");
    // 1536 / 1024 = 1.5, so a kilobyte is 1024 bytes here.
    write_file(box.home() / "separuh.bin", std::string(1536, 'x'));
    // 1,048,627 bytes are 1024.0498 KB, which rounds down to 1024.0; one byte more would give
    // 1024.1. The unit stays KB beyond a megabyte.
    write_file(box.home() / "besar.bin", std::string(1024 * 1024 + 51, 'x'));
    EXPECT_EQ(actions.deletion_summary(box.home() / "kosong.txt"), "fail kosong.txt (0.0 KB)");
    EXPECT_EQ(actions.deletion_summary(box.home() / "separuh.bin"), "fail separuh.bin (1.5 KB)");
    EXPECT_EQ(actions.deletion_summary(box.home() / "besar.bin"), "fail besar.bin (1024.0 KB)");

    // Files and folders at every depth count; the folder itself does not.
    write_file(box.home() / "Projek" / "a" / "b" / "c.txt", "x");
    write_file(box.home() / "Projek" / "d.txt", "x");
    // The four are a, a/b, a/b/c.txt and d.txt.
    EXPECT_EQ(actions.deletion_summary(box.home() / "Projek"), "folder Projek yang mengandungi 4 item");
    fs::create_directories(box.home() / "Kosong");
    EXPECT_EQ(actions.deletion_summary(box.home() / "Kosong"), "folder Kosong yang mengandungi 0 item");
}

TEST_F(PathsTest, DeletionSummaryStopsPastTenThousand) {
    const auto folder = box.home() / "Banyak";
    fs::create_directories(folder / "dalam");
    // 9,999 files below one subfolder: exactly 10,000 entries.
    for (int i = 0; i < 9999; ++i)
        std::ofstream(folder / "dalam" / std::to_string(i));
    // The subfolder and its 9,999 files reach the limit exactly, so the count is still exact and
    // has no plus sign.
    EXPECT_EQ(actions.deletion_summary(folder), "folder Banyak yang mengandungi 10000 item");
    // Entry 10,001 passes the limit: the number stays at 10000 and the plus sign marks it as a
    // lower bound.
    std::ofstream(folder / "satu-lagi");
    EXPECT_EQ(actions.deletion_summary(folder), "folder Banyak yang mengandungi 10000+ item");
}

} // namespace
