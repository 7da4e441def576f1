#include "orva/platform/folders.hpp"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <array>
#include <fstream>
#include <map>
#include <mutex>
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

fs::path without_trailing_separator(fs::path path) {
    auto text = std::move(path).native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(std::move(text));
}

// The real path of something that exists, or absent with errno set. Opening it and asking the
// kernel for the name of the descriptor costs three system calls where realpath makes one per
// component.
std::optional<fs::path> real_path(const fs::path &path) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[PATH_MAX + 1];
    const auto link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, PATH_MAX);
    ::close(fd);
    if (n > 0 && buffer[0] == '/')
        return fs::path(std::string(buffer, static_cast<std::size_t>(n)));
    // No /proc: ask realpath instead.
    if (char *real = ::realpath(path.c_str(), nullptr)) {
        fs::path result(real);
        std::free(real);
        return result;
    }
    return std::nullopt;
}

UserFolders read_user_folders(const fs::path &config, const fs::path &home) {
    std::array<std::optional<fs::path>, FOLDERS.size()> found;
    std::ifstream file(config);
    std::string line;
    while (file && std::getline(file, line)) {
        const std::string_view view(line);
        const auto key_end = view.find('=');
        if (key_end == std::string_view::npos)
            continue;
        for (std::size_t i = 0; i < FOLDERS.size(); ++i) {
            // The last assignment wins, as when the shell sources the file.
            if (view.substr(0, key_end) == FOLDERS[i].key)
                if (auto value = parse_value(view.substr(key_end + 1), home))
                    found[i] = std::move(value);
        }
    }
    UserFolders folders;
    for (std::size_t i = 0; i < FOLDERS.size(); ++i)
        folders.paths[i] = found[i] ? std::move(*found[i]) : home / FOLDERS[i].english;
    return folders;
}

} // namespace

// Read once for each configuration file and home, as GLib does: path resolution asks for these
// on every command, and the file changes only when the user renames the folders.
UserFolders user_folders() {
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, UserFolders> cache;
    const auto home = home_dir();
    const auto config = config_home() / "user-dirs.dirs";
    const std::lock_guard guard(lock);
    auto key = std::make_pair(config.native(), home.native());
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    return cache.emplace(std::move(key), read_user_folders(config, home)).first->second;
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

std::vector<fs::path> drive_roots() {
    return {home_dir()};
}

std::vector<fs::path> system_folders() {
    return {"/bin", "/boot", "/dev", "/etc",  "/lib", "/lib32", "/lib64", "/libx32",
            "/opt", "/proc", "/run", "/sbin", "/srv", "/sys",   "/usr",   "/var"};
}

bool touches_root_entry(const fs::path &canonical) {
    if (!canonical.is_absolute() || canonical == canonical.root_path())
        return false;
    const auto top = canonical.root_path() / *canonical.relative_path().begin();
    // A missing top entry would be created on the way down to the path.
    return top == canonical || !platform::exists(top);
}

fs::path canonical_form(const fs::path &path) {
    const fs::path absolute = path.is_absolute() ? path : working_dir() / path;
    // The longest leading part that exists is settled by the kernel (links followed); what
    // follows stays as written, with "." and ".." taken lexically.
    fs::path head = absolute;
    fs::path tail;
    while (true) {
        if (auto real = real_path(head)) {
            if (!tail.empty())
                *real = (*real / tail).lexically_normal();
            return without_trailing_separator(std::move(*real));
        }
        if (errno != ENOENT || !head.has_relative_path())
            break;
        tail = tail.empty() ? head.filename() : head.filename() / tail;
        head = head.parent_path();
    }
    // A part that cannot be looked at (no permission, a link loop): take it all as written.
    return without_trailing_separator(absolute.lexically_normal());
}

bool same_name(const fs::path &a, const fs::path &b) {
    return a.native() == b.native();
}

fs::path path_anchor(const fs::path &path) {
    return path.root_path();
}

std::string_view path_separators() {
    return "/";
}

} // namespace orva::platform
