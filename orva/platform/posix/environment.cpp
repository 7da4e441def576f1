/*
 * Reads and changes the process environment and derives the user's folders from it, with get_env
 * underneath the lookups and fallbacks where a variable is missing or unusable.
 */
#include "orva/platform/environment.hpp"

#include <pwd.h>
#include <unistd.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>

extern char **environ;

namespace orva::platform {

std::optional<std::string> get_env(const std::string &name) {
    const char *value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    // An empty variable yields an empty string, not nullopt, so callers can tell it from an unset
    // one.
    return std::string(value);
}

std::optional<std::string> get_env_any_case(const std::string &name) {
    if (auto exact = get_env(name))
        return exact;
    for (char **entry = environ; entry && *entry; ++entry) {
        const char *eq = std::strchr(*entry, '=');
        // The length check keeps "PATH" from matching "PATHEXT=..."; "Path=/bin" has its '=' at 4
        // and matches.
        if (eq && static_cast<std::size_t>(eq - *entry) == name.size() &&
            ::strncasecmp(*entry, name.c_str(), name.size()) == 0)
            return std::string(eq + 1);
    }
    return std::nullopt;
}

std::filesystem::path home_dir() {
    if (auto home = get_env("HOME"); home && !home->empty())
        return *home;
    // Without a usable HOME, the effective user's password entry decides, and "/" is the last
    // resort.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

void set_env(const std::string &name, const std::optional<std::string> &value) {
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

char path_list_separator() {
    return ':';
}

std::vector<std::string> program_arguments(int argc, char **argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path local_app_data_dir() {
    // A relative XDG_DATA_HOME is ignored, as the XDG specification asks.
    if (auto xdg = get_env("XDG_DATA_HOME"); xdg && !xdg->empty() && std::filesystem::path(*xdg).is_absolute())
        return *xdg;
    return home_dir() / ".local" / "share";
}

} // namespace orva::platform

namespace orva::platform {
std::filesystem::path executable_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An empty path stands for a link that could not be read.
    return ec ? std::filesystem::path() : p;
}
} // namespace orva::platform
