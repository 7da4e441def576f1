#pragma once

#include <initializer_list>
#include <optional>
#include <string>

namespace orva::platform {

// A shared library loaded at run time and kept for the life of the process, so that what it
// costs at start-up is paid only by a program that uses it.
class SharedLibrary {
  public:
    // The first of `names` that loads, or absent.
    static std::optional<SharedLibrary> open(std::initializer_list<const char *> names);
    // The address of `name`, or nullptr.
    void *symbol(const char *name) const;

  private:
    explicit SharedLibrary(void *handle) : handle_(handle) {}
    void *handle_ = nullptr;
};

} // namespace orva::platform
