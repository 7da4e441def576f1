// File operations on real folders in a sandboxed home, with the real `gio trash`.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include "orva/actions/windows_actions.hpp"
#include "tests/support/sandbox.hpp"

namespace fs = std::filesystem;
using orva::ActionResult;
using orva::WindowsActions;
using orva::test::read_file;
using orva::test::Sandbox;
using orva::test::write_file;

namespace {

// Runs WindowsActions against real files and checks both halves of an answer: the exact Malay
// message and what is left on disk. Paths come from the fixture's sandboxed home, and
// expect_result compares the success flag and message. The refusal tests then read the old
// contents back, so a call that reports failure after changing something is caught too. Recycling
// uses the real gio or, for refusals and failures, a recorder in its place that logs the
// arguments. OLD_TIME lies three years back, so a copy stamped with the current time can't pass
// for one that kept its timestamp.
const fs::file_time_type OLD_TIME = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 3);

// Both checks are non-fatal, so a wrong answer still lets the test go on to look at the disk. The
// message is printed when the flag is wrong, because it carries the reason for a refusal.
void expect_result(const ActionResult &result, bool success, const std::string &message) {
    EXPECT_EQ(result.success, success) << result.message;
    EXPECT_EQ(result.message, message);
}

// Gives 0 when the path can't be read, so two unreadable paths compare as the same device.
dev_t device_of(const fs::path &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

// The sandbox is declared before the actions, so it is built first and destroyed last. Keep that
// order. GoogleTest builds a new fixture for each test, so no files carry over from one test to
// the next.
class FilesTest : public ::testing::Test {
  protected:
    Sandbox box;
    WindowsActions actions;

    // Pass a relative path: joining an absolute one would drop the home, so home("/etc") would be
    // the real /etc.
    fs::path home(const fs::path &rest) const { return box.home() / rest; }
};

TEST_F(FilesTest, CreateFolderMakesParentsAndNeverReplaces) {
    const auto deep = home("Projek/2024/Laporan");
    expect_result(actions.create_folder(deep), true, "Folder telah dicipta: " + deep.string());
    EXPECT_TRUE(fs::is_directory(deep));

    // The file inside shows whether the second call emptied or recreated the folder. A plain file
    // holding the name gets the same refusal as a folder does.
    write_file(deep / "isi.txt", "simpan");
    expect_result(actions.create_folder(deep), false, "Folder sudah wujud: " + deep.string());
    write_file(home("fail"), "kandungan");
    expect_result(actions.create_folder(home("fail")), false, "Folder sudah wujud: " + home("fail").string());
    EXPECT_EQ(read_file(deep / "isi.txt"), "simpan");
    EXPECT_EQ(read_file(home("fail")), "kandungan");

    // The root has its own message, while a new name below a system folder gets the general one.
    // Neither reaches the disk.
    expect_result(actions.create_folder("/"), false, "ORVA menyekat perubahan pada akar pemacu.");
    expect_result(actions.create_folder("/proc/orva-baru"), false,
                  "ORVA menyekat perubahan dalam folder sistem Windows.");
    // A parent that is a file: the system's reason in Malay words, nothing made.
    expect_result(actions.create_folder(home("fail/bawah")), false,
                  "Tidak dapat mencipta folder: bukan folder: " + home("fail").string());
}

TEST_F(FilesTest, CreateFileIsExclusiveAndMakesNoParents) {
    const auto file = home("nota.txt");
    expect_result(actions.create_file(file), true, "Fail kosong telah dicipta: " + file.string());
    EXPECT_EQ(fs::file_size(file), 0u);

    // The file needs contents here: opening it for writing would cut it to zero bytes, which an
    // empty file couldn't show.
    write_file(file, "jangan tindih");
    expect_result(actions.create_file(file), false, "Fail sudah wujud dan tidak ditindih: " + file.string());
    EXPECT_EQ(read_file(file), "jangan tindih");
    // An existing folder blocks the name as well, with the wording used for files.
    expect_result(actions.create_file(home("Desktop")), false,
                  "Fail sudah wujud dan tidak ditindih: " + home("Desktop").string());

    expect_result(actions.create_file(home("tiada/dalam/a.txt")), false,
                  "Folder induk tidak wujud: " + home("tiada/dalam").string());
    // Checks the topmost missing folder, so making even the first level of tiada/dalam would fail.
    EXPECT_FALSE(fs::exists(home("tiada")));
    expect_result(actions.create_file("/etc/orva-baru.txt"), false,
                  "ORVA menyekat perubahan dalam folder sistem Windows.");
}

TEST_F(FilesTest, CopyKeepsContentAndTimestamps) {
    write_file(home("Sumber/nota.txt"), "isi nota");
    write_file(home("Sumber/dalam/data.csv"), "1,2,3");
    // The times are set after both files are written, because creating data.csv inside dalam would
    // refresh that folder's own time.
    for (const auto &p : {home("Sumber/nota.txt"), home("Sumber/dalam/data.csv"), home("Sumber/dalam")})
        fs::last_write_time(p, OLD_TIME);
    // The target is relative, so a copied link points at the nota.txt beside it in the copy, not
    // back into the source.
    fs::create_symlink("nota.txt", home("Sumber/pautan"));
    fs::create_directories(home("Backup"));

    // A file onto an existing folder lands inside it under its own name.
    expect_result(actions.copy_path(home("Sumber/nota.txt"), home("Backup")), true,
                  "nota.txt telah disalin ke " + home("Backup/nota.txt").string());
    EXPECT_EQ(read_file(home("Backup/nota.txt")), "isi nota");
    // Equality is exact, so the copy must carry the source's time over without rounding it.
    EXPECT_EQ(fs::last_write_time(home("Backup/nota.txt")), OLD_TIME);

    // A file to a new name inside an existing folder.
    expect_result(actions.copy_path(home("Sumber/nota.txt"), home("Backup/salinan.txt")), true,
                  "nota.txt telah disalin ke " + home("Backup/salinan.txt").string());

    // A whole tree, every file with its times, links as links.
    expect_result(actions.copy_path(home("Sumber"), home("Backup")), true,
                  "Sumber telah disalin ke " + home("Backup/Sumber").string());
    EXPECT_EQ(read_file(home("Backup/Sumber/dalam/data.csv")), "1,2,3");
    EXPECT_EQ(fs::last_write_time(home("Backup/Sumber/dalam/data.csv")), OLD_TIME);
    // Creating data.csv in the copied folder updates the folder's time, so the copy has to set it
    // after the contents are in place.
    EXPECT_EQ(fs::last_write_time(home("Backup/Sumber/dalam")), OLD_TIME);
    // Reads the text stored in the link. read_symlink throws if the copy turned the link into a
    // regular file.
    EXPECT_EQ(fs::read_symlink(home("Backup/Sumber/pautan")), "nota.txt");
    EXPECT_EQ(read_file(home("Sumber/nota.txt")), "isi nota");
}

TEST_F(FilesTest, CopyAndMoveRefusals) {
    write_file(home("nota.txt"), "asal");
    write_file(home("Backup/nota.txt"), "sudah ada");
    fs::create_directories(home("Folder/anak"));
    const std::string system = "ORVA menyekat perubahan dalam folder sistem Windows.";
    struct Case {
        fs::path source, destination;
        std::string copy_message, move_message; // move_message empty: same as copy
    };
    // The destination is worked out before it is judged: nota.txt onto the folder Backup becomes
    // Backup/nota.txt, which exists, so both spellings give one message. In the same way Folder
    // onto itself becomes Folder/Folder, which lies inside the source. A source in a system folder
    // is refused even for a copy, which would only read it.
    const Case cases[] = {
        {home("nota.txt"), home("Backup"),
         "Destinasi sudah wujud, jadi tiada fail ditindih: " + home("Backup/nota.txt").string(), ""},
        {home("nota.txt"), home("Backup/nota.txt"),
         "Destinasi sudah wujud, jadi tiada fail ditindih: " + home("Backup/nota.txt").string(), ""},
        {home("nota.txt"), home("Tiada/nota.txt"), "Folder destinasi tidak wujud: " + home("Tiada").string(), ""},
        {home("tiada.txt"), home("Backup"), "Lokasi tidak ditemui: " + home("tiada.txt").string(), ""},
        {"/etc/hostname", home("Backup/hostname"), system, ""},
        {home("nota.txt"), "/proc/orva-nota.txt", system, ""},
        {home("Folder"), home("Folder/anak"),
         "Folder tidak boleh disalin ke dalam dirinya sendiri: " + home("Folder/anak/Folder").string(),
         "Folder tidak boleh dipindahkan ke dalam dirinya sendiri: " + home("Folder/anak/Folder").string()},
        {home("Folder"), home("Folder"),
         "Folder tidak boleh disalin ke dalam dirinya sendiri: " + home("Folder/Folder").string(),
         "Folder tidak boleh dipindahkan ke dalam dirinya sendiri: " + home("Folder/Folder").string()},
    };
    // Taken once before the loop, so the comparison afterwards covers both operations over all the
    // cases together.
    const auto before = orva::test::file_contents(box.home());
    // The cases share one tree and rely on every call being refused: a move that went through
    // would take away the source of later cases.
    for (const auto &c : cases) {
        expect_result(actions.copy_path(c.source, c.destination), false, c.copy_message);
        expect_result(actions.move_path(c.source, c.destination), false,
                      c.move_message.empty() ? c.copy_message : c.move_message);
    }
    EXPECT_EQ(orva::test::file_contents(box.home()), before);
    // Looks for the folder by name, since a copy that stopped early could leave it behind empty.
    EXPECT_FALSE(fs::exists(home("Folder/anak/Folder")));
}

TEST_F(FilesTest, MoveWithinTheSameFileSystem) {
    write_file(home("Lama/laporan.txt"), "isi");
    fs::create_directories(home("Arkib"));
    // Arkib exists, so the folder goes inside it under its own name and does not take its place.
    expect_result(actions.move_path(home("Lama"), home("Arkib")), true,
                  "Lama telah dipindahkan ke " + home("Arkib/Lama").string());
    EXPECT_FALSE(fs::exists(home("Lama")));
    EXPECT_EQ(read_file(home("Arkib/Lama/laporan.txt")), "isi");
}

TEST_F(FilesTest, MoveAcrossFileSystemsCopiesThenLetsGo) {
    // The system's own tmpfs (/dev/shm) lies in a protected folder, so mount one of our own in
    // the sandbox; that needs root, and the case is skipped without it.
    const auto outside = box.root() / "tmpfs";
    fs::create_directories(outside);
    if (::mount("orva-test", outside.c_str(), "tmpfs", 0, "size=16m") != 0)
        GTEST_SKIP() << "cannot mount a second file system here";
    // Created only once the mount has succeeded. Its destructor also runs when an assertion leaves
    // the test early, and runs before the fixture removes the sandbox, which must not happen with
    // the mount still in place.
    struct Unmount {
        fs::path p;
        // A lazy unmount detaches the folder even if something still has a file open in it.
        ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
    } unmount{outside};
    // A rename can't cross devices, so differing numbers force the copying route. On one device
    // the test would pass without exercising it.
    ASSERT_NE(device_of(outside), device_of(box.home()));

    write_file(home("Projek/a/b.txt"), "dalam folder");
    write_file(home("Projek/c.txt"), "di atas");
    // A plain rename keeps times by itself; here the copy has to carry them over.
    fs::last_write_time(home("Projek/a/b.txt"), OLD_TIME);
    expect_result(actions.move_path(home("Projek"), outside), true,
                  "Projek telah dipindahkan ke " + (outside / "Projek").string());
    // The source must be gone as a whole, including the nested folder a, once the copy is
    // complete.
    EXPECT_FALSE(fs::exists(home("Projek")));
    EXPECT_EQ(read_file(outside / "Projek/a/b.txt"), "dalam folder");
    EXPECT_EQ(fs::last_write_time(outside / "Projek/a/b.txt"), OLD_TIME);

    // And back: a single file to a new name.
    expect_result(actions.move_path(outside / "Projek/c.txt", home("Documents/c-balik.txt")), true,
                  "c.txt telah dipindahkan ke " + home("Documents/c-balik.txt").string());
    EXPECT_EQ(read_file(home("Documents/c-balik.txt")), "di atas");
    EXPECT_FALSE(fs::exists(outside / "Projek/c.txt"));
}

TEST_F(FilesTest, RenameChecksTheNameAndNeverReplaces) {
    write_file(home("nota.txt"), "isi");
    write_file(home("memo.txt"), "memo");
    // Surrounding spaces and quotes are dropped before the name is checked, so this becomes
    // catatan.txt.
    expect_result(actions.rename_path(home("nota.txt"), "  \"catatan.txt\"  "), true,
                  "nota.txt telah ditukar nama kepada catatan.txt.");
    EXPECT_EQ(read_file(home("catatan.txt")), "isi");

    // The first three are empty once spaces and outer quotes are gone. The others hold a separator
    // or another character Windows forbids, although this file system would accept most of them;
    // the quote in a"b is inside the name, so trimming leaves it.
    for (std::string bad : {"", "   ", "\"\"", "a/b", "a\\b", "c:d", "<", ">", "x|y", "ya?", "semua*", "a\"b"})
        expect_result(actions.rename_path(home("catatan.txt"), bad), false, "Nama baharu tidak sah untuk Windows.");
    expect_result(actions.rename_path(home("catatan.txt"), "memo.txt"), false,
                  "Nama tersebut sudah digunakan: " + home("memo.txt").string());
    EXPECT_EQ(read_file(home("memo.txt")), "memo");
    EXPECT_EQ(read_file(home("catatan.txt")), "isi");
    // The new name is valid in this call and the next, so the refusal comes from the source path.
    expect_result(actions.rename_path(home("hilang.txt"), "x"), false,
                  "Lokasi tidak ditemui: " + home("hilang.txt").string());
    expect_result(actions.rename_path("/etc/hostname", "x"), false,
                  "ORVA menyekat perubahan dalam folder sistem Windows.");
}

TEST_F(FilesTest, RecycleMovesIntoTheSandboxTrash) {
    write_file(home("Desktop/lama.txt"), "buang saya");
    write_file(home("Folder Lama/isi.txt"), "dalam folder");
    expect_result(actions.recycle(home("Desktop/lama.txt")), true, "lama.txt telah dipindahkan ke Recycle Bin.");
    expect_result(actions.recycle(home("Folder Lama")), true, "Folder Lama telah dipindahkan ke Recycle Bin.");
    EXPECT_FALSE(fs::exists(home("Desktop/lama.txt")));
    // The trash keeps the item's base name, and a folder arrives with its contents.
    EXPECT_EQ(read_file(box.trash_files() / "lama.txt"), "buang saya");
    EXPECT_EQ(read_file(box.trash_files() / "Folder Lama" / "isi.txt"), "dalam folder");
    // Each trashed item has a record named after it with .trashinfo added; desktop tools use it to
    // restore the item to its old place.
    const auto info = read_file(box.trash_info() / "lama.txt.trashinfo");
    EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=")) << info;
    // Path is stored percent-encoded. Desktop/lama.txt has nothing to encode, but the space in
    // Folder Lama would appear as %20, so this plain comparison would not work for it.
    EXPECT_NE(info.find("Path=" + home("Desktop/lama.txt").string() + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);
    EXPECT_TRUE(fs::exists(box.trash_info() / "Folder Lama.trashinfo"));
}

TEST_F(FilesTest, RecycleRefusesBeforeTouchingAnything) {
    struct Case {
        fs::path path;
        std::string message;
    };
    // The sandbox root is the parent of the home, so trashing it would take the profile along; it
    // gets the same refusal as the home itself.
    const Case cases[] = {
        {"/", "ORVA tidak akan memadam akar pemacu."},
        {"/etc", "ORVA menyekat pemadaman dalam folder sistem Windows."},
        {"/usr/bin", "ORVA menyekat pemadaman dalam folder sistem Windows."},
        {box.home(), "ORVA menyekat pemadaman folder profil utama."},
        {box.root(), "ORVA menyekat pemadaman folder profil utama."},
        {home("tiada.txt"), "Fail atau folder tidak ditemui: " + home("tiada.txt").string()},
    };
    // With the recorder in place, an empty log proves that the refusal came before gio was
    // started.
    box.add_recorder("gio");
    for (const auto &c : cases)
        expect_result(actions.recycle(c.path), false, c.message);
    EXPECT_TRUE(box.recorded("gio").empty());
}

TEST_F(FilesTest, RecycleThatCannotTrashLeavesTheItem) {
    // The recorder exits with 2 and moves nothing. That code must come back in the message as "kod
    // 2".
    box.add_recorder("gio", 2);
    write_file(home("kekal.txt"), "masih ada");
    expect_result(actions.recycle(home("kekal.txt")), false,
                  "Windows gagal memindahkan kekal.txt ke Recycle Bin (kod 2).");
    EXPECT_EQ(read_file(home("kekal.txt")), "masih ada");
    const auto calls = box.recorded("gio");
    // Fatal, because the next line reads the first call.
    ASSERT_EQ(calls.size(), 1u);
    // The "--" ends the options, so a file whose name begins with a dash is still taken as a path.
    EXPECT_EQ(calls[0], (std::vector<std::string>{"trash", "--", home("kekal.txt").string()}));
}

TEST_F(FilesTest, SearchFoldsCaseStopsAtTheLimitAndTrimsQuotes) {
    // These 25 files, the folder Laporan and LAPORAN-2024.xlsx make 27 matches, more than the
    // default limit of 20.
    for (int i = 0; i < 25; ++i)
        write_file(home("Laporan/laporan-" + std::to_string(i) + ".txt"), "");
    write_file(home("Documents/LAPORAN-2024.xlsx"), "");
    write_file(home("Music/Straße.mp3"), "");
    write_file(home("Music/lain.mp3"), "");
    fs::create_directories(box.root() / "luar");
    write_file(box.root() / "luar" / "laporan-luar.txt", "");
    fs::create_directory_symlink(box.root() / "luar", home("pautan-luar"));

    auto result = actions.search_files("  \"Laporan\"  ");
    ASSERT_TRUE(result.success);
    ASSERT_TRUE(result.data);
    // Refers into result, so it must not be used after result is assigned again further down.
    const auto &matches = (*result.data)["matches"];
    EXPECT_EQ(matches.size(), 20u);
    EXPECT_TRUE(result.message.starts_with("Saya jumpa 20 hasil:\n\u2022 ")) << result.message;
    EXPECT_FALSE(result.message.ends_with("\n"));
    // Rebuilds the message from the data, so the text and the list must agree in content and
    // order.
    std::string lines;
    for (const auto &m : matches)
        lines += "\n\u2022 " + m.get<std::string>();
    EXPECT_EQ(result.message, "Saya jumpa 20 hasil:" + lines);

    // Full case folding both ways; a folder whose name matches is listed itself.
    for (const char *term : {"laporan-2024", "STRASSE", "straße", "'ß'"}) {
        // The letter ß folds to ss: Straße and STRASSE both become strasse, and the quoted ß
        // becomes ss, which is found in it.
        result = actions.search_files(term);
        EXPECT_TRUE(result.success) << term << ": " << result.message;
        EXPECT_EQ(result.message.find("\n\u2022 ", 0), result.message.find('\n')) << term;
    }
    result = actions.search_files("laporan-2024");
    EXPECT_EQ(result.message, "Saya jumpa 1 hasil:\n\u2022 " + home("Documents/LAPORAN-2024.xlsx").string());
    // The link is listed by its own name even though the search does not enter it.
    result = actions.search_files("pautan-luar");
    EXPECT_EQ(result.message, "Saya jumpa 1 hasil:\n\u2022 " + home("pautan-luar").string());
    result = actions.search_files("laporan-luar"); // only behind a link, which is not followed
    expect_result(result, false, "Tiada fail sepadan dengan \u2018laporan-luar\u2019 ditemui.");
    // Only the last part of a path is compared. Matching whole paths would also list the two songs
    // inside Music and give 3.
    result = actions.search_files("Music", 5);
    EXPECT_EQ(result.message, "Saya jumpa 1 hasil:\n\u2022 " + home("Music").string());

    // Nothing is left after trimming, and an empty term would match every name, so the call asks
    // for one.
    expect_result(actions.search_files("  \"'' "), false, "Nyatakan nama fail yang mahu dicari.");
    expect_result(actions.search_files("\"tiada-apa\""), false,
                  "Tiada fail sepadan dengan \u2018tiada-apa\u2019 ditemui.");
    EXPECT_EQ(actions.available_drives(), std::vector<fs::path>{box.home()});
}

} // namespace
