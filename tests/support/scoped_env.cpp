#include "tests/support/scoped_env.hpp"

#include <cstdlib>

namespace orva::test {

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const std::string, std::optional<std::string>>> values) {
    for (const auto &[name, value] : values)
        set(name, value);
}

ScopedEnv::~ScopedEnv() {
    for (const auto &[name, value] : saved_)
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
}

void ScopedEnv::set(const std::string &name, const std::optional<std::string> &value) {
    if (!saved_.contains(name)) {
        const char *old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
}

} // namespace orva::test
