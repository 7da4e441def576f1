#pragma once

#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <optional>

namespace orva::platform::win32 {

// A known folder's path (SHGetKnownFolderPath), absent when the shell cannot say.
std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id);

} // namespace orva::platform::win32
