#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "orva/platform/outcome.hpp"

namespace orva::platform {

// Where a trashed item lies, so that it can be put back: on Linux the freedesktop trash's
// files/ entry and its info/ record; on Windows the Recycle Bin's $R item and its $I record.
// Both empty when the place could not be found.
struct TrashEntry {
    std::filesystem::path item;
    std::filesystem::path info;
};

// Moves the file or folder to the desktop trash (the Recycle Bin on Windows), never deleting it
// for good. When it fails the item stays where it is; on Linux the code is gio's exit status
// (127 when gio cannot start, 124 when it hangs) and the detail gio's own words. When it
// succeeds and `entry` is given, it says where the item went.
Outcome move_to_trash(const std::filesystem::path &path, TrashEntry *entry = nullptr);

// Whether the entry's item and its record are both still in the trash.
bool in_trash(const TrashEntry &entry);

// Puts the entry's item back at `original`, never replacing what is there (file_exists then),
// and removes its record. The item moves first: an interruption leaves at worst a stale record,
// never a lost item.
std::error_code restore_from_trash(const TrashEntry &entry, const std::filesystem::path &original);

} // namespace orva::platform
