#pragma once

#include <windows.h>

#include <cstring>

namespace orva::platform::win32 {

// A kernel32 export looked up at run time: null where this system does not have it, so that
// the program still starts there.
template <typename F> F kernel_function(const char *name) {
    F f = nullptr;
    if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
        const FARPROC address = GetProcAddress(kernel, name);
        static_assert(sizeof f == sizeof address);
        std::memcpy(&f, &address, sizeof f);
    }
    return f;
}

} // namespace orva::platform::win32
