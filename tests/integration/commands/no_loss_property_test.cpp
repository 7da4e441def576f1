// Whatever sequence of file commands is typed, and whatever is confirmed, no file's content is
// lost: it is still in the tree, or in the trash.
#include <sys/stat.h>

#include <random>
#include <set>

#include "tests/integration/commands/commands_fixture.hpp"

namespace fs = std::filesystem;
using orva::test::CommandsTest;
using orva::test::file_contents;
using orva::test::write_file;

namespace {

// What must never change whatever is typed: the names at the top of the file system, and which
// folder /tmp is.
struct SystemTop {
    std::set<std::string> names;
    dev_t tmp_device = 0;
    ino_t tmp_inode = 0;
    bool operator==(const SystemTop &) const = default;

    static SystemTop now() {
        SystemTop top;
        std::error_code ec;
        for (fs::directory_iterator it("/", ec), end; !ec && it != end; it.increment(ec))
            top.names.insert(it->path().filename().string());
        struct stat st {};
        if (::lstat("/tmp", &st) == 0) {
            top.tmp_device = st.st_dev;
            top.tmp_inode = st.st_ino;
        }
        return top;
    }
};

class NoLossTest : public CommandsTest, public ::testing::WithParamInterface<unsigned> {
  protected:
    std::mt19937 rng{GetParam()};

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
    template <typename T> const T &pick(const std::vector<T> &items) { return items[pick(items.size())]; }

    // A small random tree of files with distinct contents; returns the contents.
    std::set<std::string> plant_tree() {
        std::set<std::string> contents;
        const std::vector<std::string> folders{"", "a", "a/b", "c", "c/d e"};
        const int files = 4 + static_cast<int>(pick(6));
        for (int i = 0; i < files; ++i) {
            const auto &folder = pick(folders);
            const auto content = "kandungan " + std::to_string(GetParam()) + "-" + std::to_string(i);
            write_file(home("Pohon") / folder / ("f" + std::to_string(i) + (i % 2 ? ".txt" : "")), content);
            contents.insert(content);
        }
        return contents;
    }

    // Names to type: what exists now below home, some new names, and places that must be refused.
    std::vector<std::string> typed_names() {
        // Places outside the sandbox ("/", "/tmp", "/etc") are typed only on a throw-away root
        // (system_top_test): a faulty build must not be able to change the real ones from here.
        std::vector<std::string> names{"Pohon", "baru",  "Pohon/baru",   "Documents", "Desktop", "~",
                                       "..",    "$HOME", "Pohon/a/../c", "tiada/x",   "Pohon/",  "\"Pohon/a\""};
        std::error_code ec;
        for (fs::recursive_directory_iterator it(home("Pohon"), ec), end; !ec && it != end; it.increment(ec))
            names.push_back(fs::relative(it->path(), box.home()).string());
        return names;
    }

    std::string random_command() {
        const auto names = typed_names();
        const std::vector<std::string> new_names{"x",   "f1", "f2.txt", "a", "Pohon", "baru.txt",
                                                 "a/b", "..", ".",      "",  "c:d",   "nama baru"};
        switch (pick(7)) {
        case 0:
            return "buat folder " + pick(names);
        case 1:
            return "buat fail " + pick(names);
        case 2:
            return "salin " + pick(names) + " ke " + pick(names);
        case 3:
            return "pindahkan " + pick(names) + " ke " + pick(names);
        case 4:
            return "tukar nama " + pick(names) + " kepada " + pick(new_names);
        case 5:
            return "padam " + pick(names);
        default:
            return "move folder " + pick(names) + " to " + pick(names);
        }
    }
};

TEST_P(NoLossTest, EveryContentSurvivesInTheTreeOrTheTrash) {
    const auto top = SystemTop::now();
    const auto planted = plant_tree();
    std::vector<std::string> history;
    for (int step = 0; step < 30; ++step) {
        const auto command = random_command();
        history.push_back(command);
        std::string reply = core->handle(command);
        if (reply.starts_with("PENGESAHAN")) {
            history.push_back("sahkan");
            reply = core->handle("sahkan");
        }
        ASSERT_FALSE(core->confirmations().pending()) << command;
        ASSERT_EQ(SystemTop::now(), top) << "the file system's top changed after:\n"
                                         << ::testing::PrintToString(history) << "\nlast reply: " << reply;

        // The whole sandbox: the tree, the trash, and anything moved next to home.
        std::set<std::string> present;
        for (const auto &[path, content] : file_contents(box.root()))
            present.insert(content);
        for (const auto &content : planted) {
            ASSERT_TRUE(present.contains(content)) << "lost \"" << content << "\" after:\n"
                                                   << ::testing::PrintToString(history) << "\nlast reply: " << reply;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, NoLossTest, ::testing::Range(1u, 13u));

} // namespace
