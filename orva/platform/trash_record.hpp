#pragma once

#include <filesystem>
#include <string>

namespace orva::platform {

// The Path= line of a freedesktop .trashinfo record, with its %XX escapes undone: the item's
// original path, absolute or relative to the top of its volume. Empty when there is none.
std::string trash_record_path(const std::filesystem::path &record);

} // namespace orva::platform
