#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "orva/platform/outcome.hpp"

namespace orva::platform {

// Opens a file, a folder or a web address with the program the desktop associates with it
// (xdg-open on Linux), without waiting for that program.
Outcome open_with_default(const std::string &target);

// Whether a path names a file on another host: "//host/..." or "\\host\..." (and, on Windows, a
// drive letter mapped to a network share). Opening one would reach that host.
bool is_remote_path(const std::filesystem::path &path);

// Shows where a local path is, never opening the item itself: a folder opens in the file
// manager; for anything else the file manager opens the folder that holds it, with the item
// selected where the desktop can (Windows). Remote paths are refused.
Outcome show_in_folder(const std::filesystem::path &path);

// One application of the desktop's menu (the Start menu on Windows).
struct DesktopApp {
    std::string name; // the name the menu shows
    std::string id;   // what launching it needs (a desktop id on Linux, an AppID on Windows)
    std::filesystem::path file;
};

// Every application the menu shows, in no particular order. Absent when the list cannot be read.
// On Linux: the desktop entries under $XDG_DATA_HOME and $XDG_DATA_DIRS, an earlier folder's
// entry hiding a later one of the same id, without NoDisplay or Hidden entries.
std::optional<std::vector<DesktopApp>> list_desktop_apps();

// Starts the application without waiting for it.
Outcome launch_desktop_app(const DesktopApp &app);

} // namespace orva::platform
