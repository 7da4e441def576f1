#pragma once

#include <map>
#include <optional>
#include <string>

namespace orva::test {

// Sets or unsets environment variables for one test and puts every one back afterwards.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<std::pair<const std::string, std::optional<std::string>>> values);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

    // std::nullopt unsets the variable.
    void set(const std::string &name, const std::optional<std::string> &value);

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace orva::test
