#include "orva/platform/environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace orva::platform {

std::optional<std::string> get_env(const std::string &name) {
    const char *value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

std::filesystem::path home_dir() {
    if (auto home = get_env("HOME"); home && !home->empty())
        return *home;
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::filesystem::path local_app_data_dir() {
    if (auto xdg = get_env("XDG_DATA_HOME"); xdg && !xdg->empty() && std::filesystem::path(*xdg).is_absolute())
        return *xdg;
    return home_dir() / ".local" / "share";
}

} // namespace orva::platform

namespace orva::platform {
std::filesystem::path executable_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}
} // namespace orva::platform
