/*
 * Builds a folder tree, points the environment and the working folder into it, and undoes this in
 * the destructor. Recorders close a loop through the file system: add_recorder puts a script into
 * bin, each run of it appends to a log under "recorded", and recorded parses that log back into
 * argument vectors. Variables and working folder belong to the whole process, so two sandboxes
 * alive at once would share them.
 */
#include "tests/support/sandbox.hpp"

#include <fstream>
#include <iterator>

#include "orva/platform/environment.hpp"
#include "orva/platform/folders.hpp"
#include "tests/support/stand_in_file.hpp"

namespace fs = std::filesystem;

namespace orva::test {
// root_ is computed from dir_, so dir_ must stay declared before it.
Sandbox::Sandbox() : dir_("orva-sandbox"), root_(platform::canonical_form(dir_.path())) {
    for (const char *folder : {"home/Desktop", "home/Downloads", "home/Documents", "home/Pictures", "home/Music",
                               "home/Videos", "xdg-config", "xdg-data", "xdg-cache", "xdg-runtime", "bin"})
        fs::create_directories(root() / folder);
    // The XDG runtime folder is meant to be open to its owner alone.
    fs::permissions(root() / "xdg-runtime", fs::perms::owner_all);

    // Read before the loop below replaces PATH, so the old folders follow bin and system tools are
    // still found.
    const auto path = platform::get_env("PATH");
    // The Linux names and the Windows names: each platform reads its own.
    environment_ = {{"HOME", home().string()},
                    {"USERPROFILE", home().string()},
                    {"LOCALAPPDATA", data_home().string()},
                    {"XDG_CONFIG_HOME", (root() / "xdg-config").string()},
                    {"XDG_DATA_HOME", data_home().string()},
                    {"XDG_CACHE_HOME", (root() / "xdg-cache").string()},
                    {"XDG_RUNTIME_DIR", (root() / "xdg-runtime").string()},
                    {"PATH", bin().string() + platform::path_list_separator() + path.value_or("/usr/bin:/bin")}};
    for (const auto &[name, value] : environment_) {
        // A variable that was not set is saved as nullopt, which lets the destructor unset it
        // again.
        saved_[name] = platform::get_env(name);
        platform::set_env(name, value);
    }
    std::error_code ec;
    // On failure the saved path stays empty, and the destructor goes to the temporary folder
    // instead.
    saved_cwd_ = fs::current_path(ec);
    fs::current_path(home());
}

Sandbox::~Sandbox() {
    std::error_code ec;
    // The shared bin is the run's own; emptying it keeps the next test from finding this one's
    // items (its tests hold the recycle_bin lock, so no other test is using it).
    if (platform::get_env("ORVA_TEST_TRASH")) {
        for (const auto &folder : {trash_files(), trash_info()})
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
                fs::remove_all(it->path(), ec);
    }
    // Leaves the sandbox before dir_ is destroyed, which happens after this body; some platforms
    // refuse to remove a folder that is in use as the working folder.
    fs::current_path(saved_cwd_.empty() ? fs::temp_directory_path() : saved_cwd_, ec);
    for (const auto &[name, value] : saved_)
        platform::set_env(name, value);
}

fs::path Sandbox::trash() const {
    if (const auto shared = platform::get_env("ORVA_TEST_TRASH"); shared && !shared->empty())
        return *shared;
    return data_home() / "Trash";
}

void Sandbox::add_recorder(const std::string &program, int exit_code, const std::string &output) {
    // The script's >> creates the log file but not its folder, so the folder is made here.
    const auto log = root() / "recorded" / program;
    fs::create_directories(log.parent_path());
    write_recorder(bin() / program, log, exit_code, output);
}

// A run with the arguments "a" and "" logs 2, a and an empty field, each ended by NUL, and comes
// back as {"a", ""}. Bytes after the last NUL are ignored, and a program with no log gives no
// calls.
std::vector<std::vector<std::string>> Sandbox::recorded(const std::string &program) const {
    std::ifstream in(root() / "recorded" / program, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\0') {
            fields.push_back(data.substr(start, i - start));
            start = i + 1;
        }
    }
    std::vector<std::vector<std::string>> calls;
    for (std::size_t i = 0; i < fields.size();) {
        const auto count = static_cast<std::size_t>(std::stoul(fields[i++]));
        // A stand-in may still be writing its last call; only whole calls are reported.
        if (i + count > fields.size())
            break;
        calls.emplace_back(fields.begin() + static_cast<std::ptrdiff_t>(i),
                           fields.begin() + static_cast<std::ptrdiff_t>(i + count));
        i += count;
    }
    return calls;
}

std::map<fs::path, std::string> file_contents(const fs::path &root) {
    std::map<fs::path, std::string> files;
    std::error_code ec;
    // An error ends the walk and the files found so far are returned; a missing root gives an
    // empty map.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // is_regular_file follows links, so a link to a file needs the second test to be left out.
        if (it->is_regular_file(ec) && !it->is_symlink(ec))
            files[it->path()] = read_file(it->path());
    }
    return files;
}

} // namespace orva::test
