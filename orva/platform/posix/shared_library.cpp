/*
 * Tries each candidate name in turn with dlopen and keeps the first handle that loads, through
 * which later dlsym calls find symbol addresses.
 */
#include "orva/platform/shared_library.hpp"

#include <dlfcn.h>

namespace orva::platform {

std::optional<SharedLibrary> SharedLibrary::open(std::initializer_list<const char *> names) {
    for (const char *name : names) {
        if (void *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL))
            return SharedLibrary(handle);
    }
    return std::nullopt;
}

void *SharedLibrary::symbol(const char *name) const {
    return dlsym(handle_, name);
}

} // namespace orva::platform
