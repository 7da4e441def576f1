/*
 * Reads and changes the process environment, and finds the profile folder, the local application
 * data folder, the executable's path and the program's arguments. get_env, set_env and
 * without_withheld_variables share one lock, so a reader going through get_env waits while
 * variables are taken out and put back. The two folder lookups try the environment first, then the
 * system's known folder, then a path made up from the usual layout.
 */
#include "orva/platform/environment.hpp"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <stdlib.h>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "orva/platform/child_environment.hpp"
#include "orva/platform/win32/child_environment.hpp"
#include "orva/platform/win32/known_folder.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {
namespace {

// Held while the withheld variables are briefly out of the environment (see win32/child_environment.hpp).
std::recursive_mutex &environment_lock() {
    // Recursive because without_withheld_variables calls get_env while it holds the lock, and
    // `start` may do so too on the same thread.
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

namespace win32 {

void without_withheld_variables(const std::function<void()> &start) {
    const std::lock_guard held(environment_lock());
    std::vector<std::pair<std::string, std::string>> saved;
    for (auto withheld : WITHHELD_VARIABLES) {
        const std::string name(withheld);
        if (auto value = get_env(name)) {
            // Only variables that were present are saved, so the restore does not create any that
            // were missing before.
            saved.emplace_back(name, *value);
            SetEnvironmentVariableW(wide(name).c_str(), nullptr);
        }
    }
    try {
        start();
    } catch (...) {
        // The variables go back on this way out as well; otherwise an exception from `start` would
        // leave the process without them for good.
        for (const auto &[name, value] : saved)
            SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
        throw;
    }
    for (const auto &[name, value] : saved)
        SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
}

} // namespace win32

std::optional<std::string> get_env(const std::string &name) {
    const std::lock_guard held(environment_lock());
    const auto key = win32::wide(name);
    std::wstring value(256, L'\0');
    while (true) {
        // A result of 0 means either a missing variable or an empty value, and only the last error
        // tells them apart. It is cleared first so that an older error is not taken for this
        // call's.
        SetLastError(ERROR_SUCCESS);
        const DWORD n = GetEnvironmentVariableW(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
                return std::nullopt;
            return std::string();
        }
        // On success n leaves out the terminating NUL, but for a short buffer it is the size
        // needed, NUL included. A value of 300 characters first gives 301, and the second try with
        // that size gives 300. The loop also covers a value that grows between the calls.
        if (n < value.size()) {
            value.resize(n);
            return win32::narrow(value);
        }
        value.resize(n);
    }
}

// Windows reads its environment without regard to letter case already.
std::optional<std::string> get_env_any_case(const std::string &name) {
    return get_env(name);
}

std::filesystem::path home_dir() {
    // An empty USERPROFILE counts as a missing one.
    if (auto profile = get_env("USERPROFILE"); profile && !profile->empty())
        return std::filesystem::path(win32::wide(*profile));
    if (auto known = win32::known_folder(FOLDERID_Profile))
        return *known;
    return L"C:\\";
}

// Through the C runtime, which passes it on to the system: both getenv and the Win32 calls see it.
void set_env(const std::string &name, const std::optional<std::string> &value) {
    const std::lock_guard held(environment_lock());
    // _wputenv_s removes a variable when given an empty string, so an absent value and an empty
    // one both leave it unset.
    _wputenv_s(win32::wide(name).c_str(), value ? win32::wide(*value).c_str() : L"");
}

char path_list_separator() {
    return ';';
}

std::vector<std::string> program_arguments(int argc, char **argv) {
    int count = 0;
    // The arguments are parsed again from the wide command line, since the narrow argv cannot hold
    // characters outside the process's code page. argv serves only if the parsing fails.
    wchar_t **wide_argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide_argv)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(win32::narrow(wide_argv[i]));
    // The array and its strings are one allocation, so one LocalFree releases all of it.
    LocalFree(wide_argv);
    return arguments;
}

std::filesystem::path local_app_data_dir() {
    if (auto local = get_env("LOCALAPPDATA"); local && !local->empty())
        return std::filesystem::path(win32::wide(*local));
    if (auto known = win32::known_folder(FOLDERID_LocalAppData))
        return *known;
    return home_dir() / L"AppData" / L"Local";
}

std::filesystem::path executable_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        // When the path does not fit, the call returns the buffer's size and not the size needed,
        // so the buffer is doubled (260, 520, 1040) until n is smaller.
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace orva::platform
