/*
 * Collects the current process's variables, lets child_entries combine them with the caller's
 * `set`, and gives the result either as a list of entries or packed into one wide block for
 * CreateProcessW.
 */
#include "orva/platform/child_environment.hpp"

#include <windows.h>

#include "orva/platform/win32/child_environment.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {

std::vector<std::string> child_environment(const std::vector<std::pair<std::string, std::string>> &set) {
    std::vector<std::string> texts;
    if (wchar_t *block = GetEnvironmentStringsW()) {
        // The system's block is a run of NUL-ended strings closed by an empty one, which is where
        // the walk stops.
        for (const wchar_t *entry = block; *entry; entry += wcslen(entry) + 1)
            texts.push_back(win32::narrow(entry));
        FreeEnvironmentStringsW(block);
    }
    return child_entries({texts.begin(), texts.end()}, set);
}

namespace win32 {

std::wstring child_environment_block(const std::vector<std::pair<std::string, std::string>> &set) {
    std::wstring block;
    for (const auto &entry : child_environment(set)) {
        block += wide(entry);
        block += L'\0';
    }
    // An empty block still needs its own terminator after the (missing) last entry.
    if (block.empty())
        block += L'\0';
    // This second NUL in a row ends the block: A=1 and B=2 become A=1\0B=2\0\0.
    block += L'\0';
    return block;
}

} // namespace win32
} // namespace orva::platform
