// What the folders are made of on every system.
#include "orva/platform/folders.hpp"

#include "orva/platform/environment.hpp"

namespace fs = std::filesystem;

namespace orva::platform {

// Returns a copy because user_folders() yields a temporary; a reference into it would dangle.
fs::path user_folder(UserFolder folder) {
    return user_folders()[folder];
}

fs::path working_dir() {
    std::error_code ec;
    auto cwd = fs::current_path(ec);
    return ec ? home_dir() : cwd;
}

bool is_file(const fs::path &path) {
    std::error_code ec;
    // The error_code overload keeps a failed query from throwing; it counts as no file.
    return fs::is_regular_file(path, ec);
}

bool is_dir(const fs::path &path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

} // namespace orva::platform
