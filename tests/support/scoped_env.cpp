/*
 * Changes environment variables through set, which the constructor uses too, and restores them
 * from saved_.
 */
#include "tests/support/scoped_env.hpp"

#include "orva/platform/environment.hpp"

namespace orva::test {

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const std::string, std::optional<std::string>>> values) {
    for (const auto &[name, value] : values)
        set(name, value);
}

ScopedEnv::~ScopedEnv() {
    for (const auto &[name, value] : saved_)
        platform::set_env(name, value);
}

void ScopedEnv::set(const std::string &name, const std::optional<std::string> &value) {
    // Only the first change saves: a variable unset before, then set to "1" and "2", ends up
    // unset.
    if (!saved_.contains(name))
        saved_[name] = platform::get_env(name);
    platform::set_env(name, value);
}

} // namespace orva::test
