#include "orva/platform/folders.hpp"

#include <unistd.h>

#include <array>
#include <fstream>
#include <string>
#include <system_error>

#include "orva/platform/environment.hpp"

namespace fs = std::filesystem;

namespace orva::platform {
namespace {

struct FolderName {
    const char *key;     // as user-dirs.dirs spells it
    const char *english; // the fallback under home
};
constexpr std::array<FolderName, 6> FOLDERS{{{"XDG_DESKTOP_DIR", "Desktop"},
                                             {"XDG_DOWNLOAD_DIR", "Downloads"},
                                             {"XDG_DOCUMENTS_DIR", "Documents"},
                                             {"XDG_PICTURES_DIR", "Pictures"},
                                             {"XDG_MUSIC_DIR", "Music"},
                                             {"XDG_VIDEOS_DIR", "Videos"}}};

fs::path config_home() {
    if (auto xdg = get_env("XDG_CONFIG_HOME"); xdg && fs::path(*xdg).is_absolute())
        return *xdg;
    return home_dir() / ".config";
}

// One value of user-dirs.dirs: "$HOME/Name" or "/absolute", shell-quoted. Absent when the
// line cannot be read as one of those.
std::optional<fs::path> parse_value(std::string_view value, const fs::path &home) {
    const auto first = value.find('"');
    const auto last = value.rfind('"');
    if (first == std::string_view::npos || last <= first)
        return std::nullopt;
    std::string unquoted;
    for (auto i = first + 1; i < last; ++i) {
        if (value[i] == '\\' && i + 1 < last)
            ++i;
        unquoted += value[i];
    }
    if (unquoted == "$HOME")
        return home;
    if (unquoted.starts_with("$HOME/"))
        return home / unquoted.substr(6);
    if (unquoted.starts_with("/"))
        return fs::path(unquoted);
    return std::nullopt;
}

} // namespace

fs::path user_folder(UserFolder folder) {
    const auto &name = FOLDERS[static_cast<std::size_t>(folder)];
    const auto home = home_dir();
    std::ifstream file(config_home() / "user-dirs.dirs");
    std::string line;
    std::optional<fs::path> found;
    while (std::getline(file, line)) {
        const std::string_view view(line);
        const auto key_end = view.find('=');
        if (key_end == std::string_view::npos || view.substr(0, key_end) != name.key)
            continue;
        // The last assignment wins, as when the shell sources the file.
        if (auto value = parse_value(view.substr(key_end + 1), home))
            found = std::move(value);
    }
    return found ? *found : home / name.english;
}

fs::path working_dir() {
    std::error_code ec;
    auto cwd = fs::current_path(ec);
    return ec ? home_dir() : cwd;
}

fs::path temp_dir() {
    if (auto tmp = get_env("TMPDIR"); tmp && fs::path(*tmp).is_absolute())
        return *tmp;
    return "/tmp";
}

bool exists(const fs::path &path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool is_file(const fs::path &path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool is_dir(const fs::path &path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::vector<fs::path> drive_roots() { return {home_dir()}; }

std::vector<fs::path> system_folders() {
    return {"/bin", "/boot", "/dev",  "/etc", "/lib", "/lib32", "/lib64", "/libx32",
            "/opt", "/proc", "/run",  "/sbin", "/srv", "/sys",  "/usr",  "/var"};
}

fs::path canonical_form(const fs::path &path) {
    std::error_code ec;
    fs::path absolute = path.is_absolute() ? path : working_dir() / path;
    fs::path result = fs::weakly_canonical(absolute, ec);
    if (ec)
        result = absolute.lexically_normal();
    // "/a/b/" and "/a/b" are the same place; keep one spelling.
    auto text = result.native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(std::move(text));
}

} // namespace orva::platform
