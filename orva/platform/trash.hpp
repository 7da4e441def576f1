#pragma once

#include <filesystem>
#include <string>

namespace orva::platform {

// Moves the file or folder to the desktop trash (the Recycle Bin on Windows), never deleting it
// for good: when it cannot be trashed it stays where it is, false is returned and *error holds
// the reason.
bool move_to_trash(const std::filesystem::path &path, std::string *error = nullptr);

} // namespace orva::platform
