/*
 * Connects the program to the Linux desktop: it opens targets, shows folders, lists the menu's
 * applications and launches them. Listing walks the folders from application_folders in order of
 * precedence, reads each new id's file with read_entry and keeps the result in a map, from which
 * the visible entries are returned. Opening and launching hand the work to desktop tools started
 * detached, so their Outcome comes from that start.
 */
#include "orva/platform/desktop.hpp"

#include <cerrno>
#include <fstream>
#include <map>
#include <string_view>
#include <system_error>

#include "orva/platform/environment.hpp"
#include "orva/platform/process.hpp"

namespace fs = std::filesystem;

namespace orva::platform {
namespace {

std::string_view strip(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Also drops '\r', so files with CRLF line ends read the same.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The escapes a desktop entry's string values may hold.
std::string unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            // For other characters only the backslash goes: "\\" becomes one backslash and "\;"
            // becomes ";".
            out += value[i];
            break;
        }
    }
    return out;
}

struct Entry {
    bool application = false;
    bool hidden = false;
    std::string name;
};

// Reads the keys of the [Desktop Entry] group that the menu needs.
Entry read_entry(const fs::path &file) {
    // A file that cannot be opened returns these defaults; as `application` is false, it stays off
    // the menu.
    Entry entry;
    std::ifstream in(file);
    std::string line;
    bool in_group = false;
    while (std::getline(in, line)) {
        const auto text = strip(line);
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            // Other groups, such as "[Desktop Action new-window]", have a Name of their own that
            // would overwrite the application's.
            in_group = text == "[Desktop Entry]";
            continue;
        }
        if (!in_group)
            continue;
        const auto eq = text.find('=');
        if (eq == std::string_view::npos)
            continue;
        const auto key = strip(text.substr(0, eq));
        const auto value = strip(text.substr(eq + 1));
        // The key must match exactly, so a translated "Name[ms]" is passed over and the
        // untranslated name is used.
        if (key == "Name")
            entry.name = unescape(value);
        else if (key == "Type")
            entry.application = value == "Application";
        else if ((key == "NoDisplay" || key == "Hidden") && value == "true")
            entry.hidden = true;
    }
    return entry;
}

// The order is the precedence: the user's folder first, then the system ones as listed. Relative
// paths are ignored in both variables.
std::vector<fs::path> application_folders() {
    std::vector<fs::path> folders;
    const auto data_home = get_env("XDG_DATA_HOME");
    folders.push_back(
        (data_home && fs::path(*data_home).is_absolute() ? fs::path(*data_home) : home_dir() / ".local" / "share") /
        "applications");
    auto dirs = get_env("XDG_DATA_DIRS").value_or("");
    if (dirs.empty())
        dirs = "/usr/local/share:/usr/share";
    std::size_t begin = 0;
    // With "/a:/b" (5 characters), begin goes 0, 3, 6 and the loop ends. After a trailing ':'
    // begin equals the size, giving one empty piece, which is not absolute and is skipped.
    while (begin <= dirs.size()) {
        auto end = dirs.find(':', begin);
        if (end == std::string::npos)
            end = dirs.size();
        const fs::path dir(dirs.substr(begin, end - begin));
        if (dir.is_absolute())
            folders.push_back(dir / "applications");
        begin = end + 1;
    }
    return folders;
}

} // namespace

Outcome open_with_default(const std::string &target) {
    return Process::start_detached({"xdg-open", target});
}

bool is_remote_path(const std::filesystem::path &path) {
    const auto &text = path.native();
    return text.size() >= 2 && (text[0] == '/' || text[0] == '\\') && (text[1] == '/' || text[1] == '\\');
}

// The file managers here cannot be asked to select an item, so a file shows as its folder.
Outcome show_in_folder(const std::filesystem::path &path) {
    if (is_remote_path(path) || !path.is_absolute())
        return Outcome::fail(Failure::NotStarted, EINVAL, "not a local absolute path: " + path.native());
    std::error_code ec;
    // A path that does not exist falls to its parent as well, so a deleted file still shows the
    // folder it was in.
    const auto folder = fs::is_directory(path, ec) ? path : path.parent_path();
    if (!fs::is_directory(folder, ec))
        return Outcome::fail(Failure::NotStarted, ENOENT, "no such folder: " + folder.native());
    return open_with_default(folder.native());
}

std::optional<std::vector<DesktopApp>> list_desktop_apps() {
    // An id seen in an earlier folder shadows the same id further down, hidden or not.
    std::map<std::string, std::optional<DesktopApp>> by_id;
    for (const auto &folder : application_folders()) {
        std::error_code ec;
        // A folder that is missing or cannot be opened sets `ec` and is passed over; an error
        // while advancing ends the walk of that folder only.
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const auto &path = it->path();
            // An error left in `ec` here does not end the walk, because increment sets it anew
            // before the loop tests it.
            if (path.extension() != ".desktop" || !it->is_regular_file(ec))
                continue;
            // The id is the path below applications/ with "/" written as "-".
            auto id = path.lexically_relative(folder).string();
            // For example, "kde/editor.desktop" gets the id "kde-editor.desktop".
            for (auto &c : id)
                if (c == '/')
                    c = '-';
            // Tested before reading, so a shadowed file is not opened.
            if (by_id.contains(id))
                continue;
            const auto entry = read_entry(path);
            if (!entry.application || entry.hidden)
                by_id.emplace(id, std::nullopt);
            else
                by_id.emplace(id, DesktopApp{entry.name, id, path});
        }
    }
    std::vector<DesktopApp> apps;
    for (auto &[id, app] : by_id)
        if (app)
            apps.push_back(std::move(*app));
    // Unreadable folders add nothing, so the result here may be an empty list but is never absent.
    return apps;
}

Outcome launch_desktop_app(const DesktopApp &app) {
    // gtk-launch finds the entry by its id, while "gio launch" takes the path of the file, so both
    // have to be filled in.
    if (find_executable("gtk-launch"))
        return Process::start_detached({"gtk-launch", app.id});
    return Process::start_detached({"gio", "launch", app.file.string()});
}

} // namespace orva::platform
