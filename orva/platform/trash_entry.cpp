#include "orva/platform/files.hpp"
#include "orva/platform/folders.hpp"
#include "orva/platform/trash.hpp"

namespace orva::platform {

// Both systems keep an item and its record side by side; only finding them differs.
bool in_trash(const TrashEntry &entry) {
    return !entry.item.empty() && !entry.info.empty() && platform::exists(entry.item) && platform::exists(entry.info);
}

std::error_code restore_from_trash(const TrashEntry &entry, const std::filesystem::path &original) {
    if (!in_trash(entry))
        return std::make_error_code(std::errc::no_such_file_or_directory);
    if (auto ec = rename_no_replace(entry.item, original))
        return ec;
    std::error_code ec;
    std::filesystem::remove(entry.info, ec);
    return {};
}

} // namespace orva::platform
