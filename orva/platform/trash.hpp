#pragma once

#include <filesystem>
#include <string>

#include "orva/platform/outcome.hpp"

namespace orva::platform {

// Moves the file or folder to the desktop trash (the Recycle Bin on Windows), never deleting it
// for good. When it fails the item stays where it is; on Linux the code is gio's exit status
// (127 when gio cannot start, 124 when it hangs) and the detail gio's own words.
Outcome move_to_trash(const std::filesystem::path &path);

} // namespace orva::platform
