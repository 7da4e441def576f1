/*
 * Collects this process's environment from the null-terminated `environ` array and passes it to
 * child_entries for filtering.
 */
#include "orva/platform/child_environment.hpp"

extern char **environ;

namespace orva::platform {

std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>> &set) {
    std::vector<std::string_view> inherited;
    // `environ` itself can be null, for instance after clearenv.
    for (char **entry = environ; entry && *entry; ++entry)
        inherited.emplace_back(*entry);
    return child_entries(inherited, set);
}

} // namespace orva::platform
