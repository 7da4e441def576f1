/*
 * Makes uniquely named folders for tests and reads and writes whole files. The constructor creates
 * the folder on disk and keeps its path; the destructor deletes that path with its contents, so
 * what a test writes there lasts as long as the object. Both file helpers work in binary mode, so
 * bytes are not changed by newline translation.
 */
#include "tests/support/temp_dir.hpp"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "orva/platform/folders.hpp"

namespace orva::test {

TempDir::TempDir(const std::string &prefix) {
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // The array's size counts the closing null: 37 bytes give indexes 0 to 35, the last being '9'.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof LETTERS - 2);
    const auto base = platform::temp_dir();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + "-";
        for (int i = 0; i < 10; ++i)
            name += LETTERS[pick(random)];
        // create_directory says false when the name is taken: try another.
        if (std::filesystem::create_directory(base / name)) {
            path_ = base / name;
            return;
        }
    }
    throw std::runtime_error("no fresh temporary folder under " + base.string());
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave read-only folders behind; give write access back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    // A destructor must not throw, so a failed removal only lands in ec.
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path &file, const std::string &content) {
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
}

std::string read_file(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace orva::test
