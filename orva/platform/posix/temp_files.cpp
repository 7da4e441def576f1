/*
 * Creates an empty file with a unique name in the temporary folder and returns its path; the file
 * stays on disk for the caller to use and remove.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "orva/platform/files.hpp"

namespace orva::platform {

std::optional<std::filesystem::path> create_temp_file(std::string_view prefix, std::string_view suffix,
                                                      std::string *error) {
    std::error_code ec;
    auto folder = std::filesystem::temp_directory_path(ec);
    if (ec)
        folder = "/tmp";
    std::string pattern = (folder / std::string(prefix)).string() + "XXXXXX" + std::string(suffix);
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkstemps overwrites the six X's in place, so it needs a writable, terminated buffer and the
    // suffix length: 4 for ".wav".
    const int fd = ::mkstemps(buffer.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        if (error)
            *error = std::generic_category().message(errno);
        return std::nullopt;
    }
    ::close(fd);
    return std::filesystem::path(buffer.data());
}

} // namespace orva::platform
