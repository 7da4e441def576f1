/*
 * Answers questions about memory, disk space, system version, processors and elevation straight
 * from Windows, with no state kept between calls. Failures differ: disk space throws, while memory
 * load gives 0 and the version an empty string.
 */
#include "orva/platform/system_info.hpp"

#include <shlobj.h>

#include <cstring>
#include <system_error>

#include "orva/platform/win32/wide.hpp"

namespace orva::platform {

int memory_load_percent() {
    MEMORYSTATUSEX status{};
    // The call fails unless the structure states its own size.
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? static_cast<int>(status.dwMemoryLoad) : 0;
}

DiskSpace disk_space(const std::filesystem::path &path) {
    // A folder that is gone reports the volume it would be on: the nearest existing parent's.
    auto probe = path;
    ULARGE_INTEGER free_to_user{}, total{};
    while (!GetDiskFreeSpaceExW(probe.c_str(), &free_to_user, &total, nullptr)) {
        const DWORD error = GetLastError();
        // For a missing D:\a\b the probe goes to D:\a, then D:\. A root has no parent to try, so
        // failure there throws, as does another kind of error; the exception names the path asked
        // for.
        if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) || !probe.has_relative_path())
            throw std::system_error(win32::error_code(error), win32::path_utf8(path));
        probe = probe.parent_path();
    }
    return {free_to_user.QuadPart, total.QuadPart};
}

std::string os_name() {
    return "Windows";
}

// RtlGetVersion tells the truth where GetVersionExW answers what the program's manifest allows.
std::string os_release() {
    using RtlGetVersion = LONG(WINAPI *)(OSVERSIONINFOW *);
    RtlGetVersion get = nullptr;
    // ntdll is loaded in every Windows process, so its handle is looked up without loading or
    // freeing it.
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll")) {
        const FARPROC address = GetProcAddress(ntdll, "RtlGetVersion");
        static_assert(sizeof get == sizeof address);
        std::memcpy(&get, &address, sizeof get);
    }
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!get || get(&info) != 0)
        return {};
    return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
           std::to_string(info.dwBuildNumber);
}

int logical_cpu_count() {
    return static_cast<int>(GetActiveProcessorCount(ALL_PROCESSOR_GROUPS));
}

bool is_elevated() {
    return IsUserAnAdmin() != FALSE;
}

} // namespace orva::platform
