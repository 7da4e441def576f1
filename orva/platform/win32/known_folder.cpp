/*
 * Asks the shell for a folder's path without checking that the folder exists, and frees the
 * returned string on success and failure alike.
 */
#include "orva/platform/win32/known_folder.hpp"

#include <shlobj.h>

namespace orva::platform::win32 {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
    wchar_t *path = nullptr;
    std::optional<std::filesystem::path> result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path && *path)
        result = std::filesystem::path(path);
    CoTaskMemFree(path);
    return result;
}

} // namespace orva::platform::win32
