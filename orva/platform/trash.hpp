#pragma once

#include <filesystem>
#include <string>

namespace orva::platform {

// Moves the file or folder to the desktop trash (the Recycle Bin on Windows), never deleting it
// for good. Returns 0 when it was trashed. Otherwise it stays where it is, the result is the
// failing tool's status (on Linux gio's exit code; 127 when gio cannot start, 124 when it hangs)
// and *error holds the reason.
int move_to_trash(const std::filesystem::path &path, std::string *error = nullptr);

} // namespace orva::platform
