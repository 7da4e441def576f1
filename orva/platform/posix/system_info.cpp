/*
 * Answers questions about the machine from the kernel and the C library, each call reading afresh
 * with no state kept between calls. Memory load comes from parsing /proc/meminfo text, disk space
 * from statvfs. Most failures turn into a neutral value such as 0 or an empty string, but disk
 * space throws.
 */
#include "orva/platform/system_info.hpp"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace orva::platform {
namespace {

// The number after "Key:" in /proc/meminfo text, in kB; 0 when missing.
std::uint64_t meminfo_value(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string_view::npos) {
        // The key must fill a line's whole label: it starts the text or follows a newline, and a
        // colon comes right after it. A match inside a longer label is passed over.
        const bool line_start = at == 0 || text[at - 1] == '\n';
        at += key.size();
        if (!line_start || at >= text.size() || text[at] != ':')
            continue;
        ++at;
        while (at < text.size() && text[at] == ' ')
            ++at;
        std::uint64_t value = 0;
        std::from_chars(text.data() + at, text.data() + text.size(), value);
        return value;
    }
    return 0;
}

} // namespace

int memory_load_percent() {
    // One read of a small file: the window asks for this every few seconds.
    char buffer[8192];
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const auto n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0)
        return 0;
    const std::string_view text(buffer, static_cast<std::size_t>(n));
    const auto total = meminfo_value(text, "MemTotal");
    const auto available = meminfo_value(text, "MemAvailable");
    // Guards the division against zero and the unsigned subtraction against wrapping round.
    if (total == 0 || available > total)
        return 0;
    // A total of 16000 kB with 4000 kB available gives 100 * 12000 / 16000 = 75.
    return static_cast<int>(std::lround(100.0 * static_cast<double>(total - available) / static_cast<double>(total)));
}

DiskSpace disk_space(const std::filesystem::path &path) {
    struct statvfs st {};
    // A folder that is gone reports the file system it would be on: the nearest existing parent's.
    auto probe = path;
    while (::statvfs(probe.c_str(), &st) != 0) {
        // Only a missing path moves the probe up; other errors, or having no parent left to try,
        // end the search with the path first asked for.
        if (errno != ENOENT || !probe.has_relative_path())
            throw std::system_error(errno, std::generic_category(), path.string());
        probe = probe.parent_path();
    }
    // Widened to 64 bits before multiplying, so large volumes do not overflow where the block
    // counts are narrower.
    return {static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize,
            static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize};
}

std::string os_name() {
    struct utsname u {};
    return ::uname(&u) == 0 ? std::string(u.sysname) : std::string("Linux");
}

std::string os_release() {
    struct utsname u {};
    return ::uname(&u) == 0 ? std::string(u.release) : std::string();
}

int logical_cpu_count() {
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 0;
}

bool is_elevated() {
    return ::geteuid() == 0;
}

} // namespace orva::platform
