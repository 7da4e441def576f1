// Names in any script survive every file command: Malay with diacritics, Arabic script (Jawi),
// CJK and emoji, created, copied, moved, renamed, searched and recycled through handle.
#include "orva/text/path.hpp"
#include "tests/integration/commands/commands_fixture.hpp"

namespace fs = std::filesystem;
using orva::test::CommandsTest;
using orva::text::to_path;
using orva::text::utf8;

namespace {

class UnicodeNamesTest : public CommandsTest, public ::testing::WithParamInterface<const char *> {};

// The steps build on each other: the file is created, copied into the folder, renamed and moved
// away, and the folder with the copy is recycled last.
TEST_P(UnicodeNamesTest, EveryFileCommandKeepsTheName) {
    const std::string name = GetParam();
    const std::string folder = "Folder " + name;
    const std::string file = name + ".txt";
    // Builds the path through to_path, so the name is read as UTF-8, and with the platform's own
    // separators, so its text can be compared with the paths in replies.
    const auto at = [&](const std::string &rest) { return (box.home() / to_path(rest)).make_preferred(); };

    EXPECT_EQ(core->handle("buat folder " + folder), "Folder telah dicipta: " + utf8(at(folder)));
    EXPECT_EQ(core->handle("buat fail " + file), "Fail kosong telah dicipta: " + utf8(at(file)));
    EXPECT_EQ(core->handle("salin fail " + file + " ke " + folder),
              file + " telah disalin ke " + utf8(at(folder + "/" + file)));
    EXPECT_TRUE(fs::exists(at(folder + "/" + file)));

    // The copy in the folder bears the same name, so the check looks for the original's path
    // instead of fixing the whole reply.
    const std::string found = core->handle("cari fail " + name);
    EXPECT_TRUE(found.starts_with("Saya jumpa ")) << found;
    EXPECT_NE(found.find(utf8(at(file))), std::string::npos) << found;

    core->handle("tukar nama " + file + " kepada baharu " + file);
    EXPECT_EQ(core->handle("sahkan"), file + " telah ditukar nama kepada baharu " + file + ".");
    EXPECT_TRUE(fs::exists(at("baharu " + file)));

    // Created beforehand so that the file lands inside it under its own name.
    fs::create_directories(box.documents());
    core->handle("pindah fail baharu " + file + " ke " + utf8(box.documents()));
    EXPECT_EQ(core->handle("sahkan"),
              "baharu " + file + " telah dipindahkan ke " + utf8(box.documents() / to_path("baharu " + file)));

    // The one item is the copy made earlier: the rename and the move touched only the original in
    // home.
    const std::string question = core->handle("padam folder " + folder);
    EXPECT_NE(question.find("folder " + folder + " yang mengandungi 1 item"), std::string::npos) << question;
    EXPECT_EQ(core->handle("sahkan"), folder + " telah dipindahkan ke Recycle Bin.");
    EXPECT_FALSE(fs::exists(at(folder)));
    EXPECT_TRUE(fs::exists(box.trash_files() / to_path(folder) / to_path(file)));
}

// GoogleTest allows only ASCII letters, digits and underscores in these names, so the parameter
// itself cannot serve. The list is looked up by index and must keep the order and length of the
// values below.
std::string script_name(const ::testing::TestParamInfo<const char *> &info) {
    static const char *const NAMES[] = {"Malay", "Jawi", "Cjk", "Emoji"};
    return NAMES[info.index];
}

INSTANTIATE_TEST_SUITE_P(Scripts, UnicodeNamesTest,
                         ::testing::Values("Laporan Ëmak ke-2", "تقرير جاوي", "报告 文件", "nota 🎉🌙"), script_name);

} // namespace
