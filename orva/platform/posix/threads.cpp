/*
 * Wraps thread naming, numeric ids, group signalling and a temporary redirect of standard error
 * over the POSIX and Linux calls.
 */
#include "orva/platform/threads.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace orva::platform {

void set_current_thread_name(std::string_view name) {
    // Linux refuses a name longer than 15 bytes plus the terminator instead of shortening it.
    const std::string cut(name.substr(0, 15));
    pthread_setname_np(pthread_self(), cut.c_str());
}

std::string_view current_thread_name(char (&buffer)[64]) {
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0)
        buffer[0] = '\0';
    return std::string_view(buffer);
}

std::uint64_t current_thread_id() {
    return static_cast<std::uint64_t>(::syscall(SYS_gettid));
}

std::uint64_t current_process_id() {
    return static_cast<std::uint64_t>(::getpid());
}

void terminate_process_group(int leader) {
    // A negated pid addresses a group, and 0 would mean the caller's own group.
    if (leader > 0)
        ::kill(-leader, SIGTERM);
}

// The descriptor belongs to the whole process, so other threads' error output is lost too while
// the work runs.
void with_standard_error_silenced(const std::function<void()> &work) {
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        ::dup2(null, STDERR_FILENO);
    if (null >= 0)
        ::close(null);
    try {
        work();
    } catch (...) {
        // Standard error must be put back before the exception leaves.
        if (saved >= 0) {
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
        throw;
    }
    if (saved >= 0) {
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
    }
}

} // namespace orva::platform
