#pragma once

// A seeded random run of file commands through the real engine, then "urungkan" + "sahkan" until
// nothing is left to undo. Shared by the undo tests and the undo benchmark, which runs it for
// many seeds.
#include <sys/stat.h>

#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orva/core/engine.hpp"
#include "orva/core/undo/undo.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva::test {

// Every entry below `root` with its kind and, for a file, its content; links by their target.
inline std::map<std::string, std::string> tree_of(const std::filesystem::path &root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = fs::relative(it->path(), root).string();
        const auto status = it->symlink_status();
        if (fs::is_symlink(status))
            tree[name] = "link:" + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status))
            tree[name] = "folder";
        else
            tree[name] = "file:" + read_file(it->path());
    }
    return tree;
}

// The identity (device and inode) of every entry below `root`.
inline std::set<std::pair<dev_t, ino_t>> identities(const std::filesystem::path &root) {
    namespace fs = std::filesystem;
    std::set<std::pair<dev_t, ino_t>> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0)
            found.insert({st.st_dev, st.st_ino});
    }
    return found;
}

class UndoSequence {
  public:
    UndoSequence(ORVACore &core, const Sandbox &box, unsigned seed)
        : core_(core), root_(box.home() / "Kerja"), trash_(box.trash_files()), rng_(seed) {}

    // Empty when the tree came back whole; otherwise what went wrong, with the commands typed.
    std::string run(int actions = 30) {
        plant();
        const auto before = tree_of(root_);
        const auto originals = identities(root_);
        for (int i = 0; i < actions; ++i) {
            const auto command = random_command();
            if (auto reply = say(command); reply.starts_with("PENGESAHAN"))
                say("sahkan");
        }
        for (int undone = 0;; ++undone) {
            if (undone > 2 * actions)
                return failure("more undos than actions");
            const auto reply = say("urungkan");
            if (reply == NOTHING_TO_UNDO)
                break;
            if (!reply.starts_with("PENGESAHAN"))
                return failure("urungkan refused: " + reply);
            if (const auto done = say("sahkan"); !done.starts_with("Tindakan diurungkan: "))
                return failure("sahkan gave: " + done);
        }
        if (tree_of(root_) != before)
            return failure("the tree differs from the one it started from");
        if (identities(root_) != originals)
            return failure("the tree holds other entries than the ones it started with");
        for (const auto &identity : identities(trash_))
            if (originals.contains(identity))
                return failure("an entry of the starting tree is still in the trash");
        return {};
    }

  private:
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
    template <typename T> const T &pick(const std::vector<T> &items) { return items[pick(items.size())]; }

    std::string say(const std::string &line) {
        typed_ << "> " << line << '\n';
        auto reply = core_.handle(line).text;
        typed_ << reply << '\n';
        return reply;
    }

    std::string failure(const std::string &what) const { return what + "\n" + typed_.str(); }

    // Nested folders and files with distinct contents and names outside ASCII.
    void plant() {
        const std::vector<std::string> files{"nota.txt",          "Laporan/ringkasan.md", "Laporan/2024/jadual.csv",
                                             "données/été.txt",   "ملف/نص.txt",           "日本/メモ.txt",
                                             "Foto Lama/a b.jpg", "Laporan/2024/Ünï.txt"};
        for (std::size_t i = 0; i < files.size(); ++i)
            write_file(root_ / files[i], "kandungan " + std::to_string(i) + " " + files[i]);
        std::filesystem::create_directories(root_ / "Kosong");
    }

    // What is below the working folder now, as absolute paths.
    std::vector<std::string> entries(bool folders_only) const {
        namespace fs = std::filesystem;
        std::vector<std::string> found{root_.string()};
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec))
            if (!folders_only || it->is_directory())
                found.push_back(it->path().string());
        return found;
    }

    std::string fresh_name() {
        static const std::vector<std::string> names{"baru", "Salinan", "é",     "Ärkib",  "arsip lama",
                                                    "ملف2", "新しい",  "x.txt", "Ünï.txt"};
        return pick(names) + std::to_string(pick(3));
    }

    std::string random_command() {
        const auto all = entries(false);
        const auto folders = entries(true);
        // The root itself may be a destination but is never moved, renamed or recycled.
        const std::vector<std::string> items(all.begin() + 1, all.end());
        if (items.empty())
            return "buat fail " + (root_ / fresh_name()).string();
        switch (pick(7)) {
        case 0:
            // Missing parents are made too: the undo takes away the first of them.
            return "buat folder " + pick(folders) + "/" + fresh_name() + (pick(2) ? "/" + fresh_name() : "");
        case 1:
            return "buat fail " + pick(folders) + "/" + fresh_name();
        case 2:
            return "salin " + pick(items) + " ke " + pick(folders) + (pick(2) ? "/" + fresh_name() : "");
        case 3:
            return "pindahkan " + pick(items) + " ke " + pick(folders) + (pick(2) ? "/" + fresh_name() : "");
        case 4:
        case 5:
            return "tukar nama " + pick(items) + " kepada " + fresh_name();
        default:
            return "padam " + pick(items);
        }
    }

    ORVACore &core_;
    std::filesystem::path root_;
    std::filesystem::path trash_;
    std::mt19937 rng_;
    std::ostringstream typed_;
};

} // namespace orva::test
