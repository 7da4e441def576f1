// What the folders are made of on every system.
#include "orva/platform/folders.hpp"

#include "orva/platform/environment.hpp"

namespace fs = std::filesystem;

namespace orva::platform {

fs::path user_folder(UserFolder folder) {
    return user_folders()[folder];
}

fs::path working_dir() {
    std::error_code ec;
    auto cwd = fs::current_path(ec);
    return ec ? home_dir() : cwd;
}

} // namespace orva::platform
