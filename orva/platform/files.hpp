#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace orva::platform {

// Creates an empty file; fails with file_exists when anything is already at the path.
std::error_code create_new_file(const std::filesystem::path &path);

// Renames within one file system and never replaces what is at `to` (file_exists then). A move
// across file systems fails with cross_device_link, and the caller copies instead.
std::error_code rename_no_replace(const std::filesystem::path &from, const std::filesystem::path &to);

// Gives `to` the access and modification times of `from`; links themselves, not their targets.
std::error_code copy_times(const std::filesystem::path &from, const std::filesystem::path &to);

// One entry met by walk_tree. The views are valid during the visit only.
struct WalkEntry {
    std::string_view path; // full path
    std::string_view name; // final component
    bool is_dir;           // a real folder; a link to a folder is not one
};
enum class WalkStep { Continue, Stop };
enum class WalkEnd { Finished, Stopped, Failed };

// Visits every entry below `root` at every depth, folders before their contents, without
// following links. A folder that may not be listed is passed over; any other error ends the
// walk with Failed, after the entries visited so far.
WalkEnd walk_tree(const std::filesystem::path &root, const std::function<WalkStep(const WalkEntry &)> &visit);

} // namespace orva::platform

namespace orva::platform {

// Creates a new empty file in the system's temporary folder whose name is `prefix`, random
// characters and `suffix`, and returns its path; absent (and *error) when it cannot.
std::optional<std::filesystem::path> create_temp_file(std::string_view prefix, std::string_view suffix,
                                                      std::string *error = nullptr);

} // namespace orva::platform
