#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orva::platform {

// Percentage of physical memory in use, 0 to 100 (0 when it cannot be read). On Linux
// (MemTotal - MemAvailable) / MemTotal from /proc/meminfo, rounded to the nearest whole percent.
int memory_load_percent();

struct DiskSpace {
    std::uint64_t free_bytes = 0; // what an ordinary user may still write
    std::uint64_t total_bytes = 0;
};
// The space of the filesystem that holds `path`. Throws std::system_error when it cannot be read.
DiskSpace disk_space(const std::filesystem::path &path);

// The operating system's name and release ("Linux", "6.1.0-18-amd64").
std::string os_name();
std::string os_release();
// Logical processors online; 0 when the system cannot tell.
int logical_cpu_count();

// Whether the program runs with administrator rights (effective user id 0 on Linux).
bool is_elevated();

} // namespace orva::platform
