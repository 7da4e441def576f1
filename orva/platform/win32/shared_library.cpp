/*
 * Loads a library by the first of several names that works and looks up its functions.
 */
#include "orva/platform/shared_library.hpp"

#include <windows.h>

#include <cstring>

#include "orva/platform/win32/wide.hpp"

namespace orva::platform {

std::optional<SharedLibrary> SharedLibrary::open(std::initializer_list<const char *> names) {
    // Order matters: the first name that loads wins, and the rest are not tried. Empty when none
    // loads.
    for (const char *name : names) {
        // The program's own folder and the system folders; never the working folder.
        if (HMODULE module = LoadLibraryExW(win32::wide(name).c_str(), nullptr,
                                            LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                                LOAD_LIBRARY_SEARCH_USER_DIRS))
            return SharedLibrary(static_cast<void *>(module));
    }
    return std::nullopt;
}

void *SharedLibrary::symbol(const char *name) const {
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
    void *pointer = nullptr;
    static_assert(sizeof pointer == sizeof address);
    // Copies the bits, since a function pointer does not portably cast to an object pointer. Null
    // when the library exports no such name.
    std::memcpy(&pointer, &address, sizeof pointer);
    return pointer;
}

} // namespace orva::platform
