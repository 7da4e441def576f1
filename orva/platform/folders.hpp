#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace orva::platform {

// The user's own folders. On Linux these are the XDG user folders as user-dirs.dirs names them,
// else the English names under home.
enum class UserFolder { Desktop, Downloads, Documents, Pictures, Music, Videos };
std::filesystem::path user_folder(UserFolder folder);
// All of them. The configuration is read once for each home and configuration folder.
struct UserFolders {
    std::filesystem::path paths[6];
    const std::filesystem::path &operator[](UserFolder folder) const { return paths[static_cast<int>(folder)]; }
};
UserFolders user_folders();

// The process's working folder; home when it cannot be read (it was removed under us).
std::filesystem::path working_dir();
// $TMPDIR when it names an absolute folder, else /tmp.
std::filesystem::path temp_dir();

// Whether anything is at the path; a link counts even when its target is gone. A query that
// fails counts as nothing there.
bool exists(const std::filesystem::path &path);
// A regular file / a folder, following links.
bool is_file(const std::filesystem::path &path);
bool is_dir(const std::filesystem::path &path);

// The roots a whole-PC search walks: the drive roots on Windows, the home folder alone on Linux.
// Never empty.
std::vector<std::filesystem::path> drive_roots();

// The operating system's own folders, as written (not yet canonical): on Linux /bin /boot /dev
// /etc /lib /lib32 /lib64 /libx32 /opt /proc /run /sbin /srv /sys /usr /var.
std::vector<std::filesystem::path> system_folders();

// Whether changing `canonical` (or creating it with its missing parents) would add, remove or
// replace an entry directly under the file-system root. On Linux every such entry (/tmp, /home,
// /mnt, a new /Projek) holds the system together or belongs to every user; Windows drives have
// no such rule.
bool touches_root_entry(const std::filesystem::path &canonical);

// The absolute form with "." and ".." removed and links followed for the part that exists; a
// tail that does not exist stays as written. No trailing separator except on the root.
std::filesystem::path canonical_form(const std::filesystem::path &path);

// Whether two paths or components name the same entry: byte for byte on Linux; on Windows
// regardless of letter case, with "/" and "\" the same separator.
bool same_name(const std::filesystem::path &a, const std::filesystem::path &b);
// The anchor of an absolute path: "/" on Linux; on Windows its drive root (C:\) or share root
// (\\server\share\).
std::filesystem::path path_anchor(const std::filesystem::path &path);
// The characters that end a path component: "/" on Linux, "\" and "/" on Windows.
std::string_view path_separators();

} // namespace orva::platform
