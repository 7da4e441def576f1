/*
 * Keeps a table from a child's process id to its job object, so that any thread can end the
 * child's whole tree. One mutex guards every use of the table. The handles are borrowed: nothing
 * here closes them.
 */
#include "orva/platform/win32/jobs.hpp"

#include "orva/platform/process.hpp"

#include <map>
#include <mutex>

namespace orva::platform::win32 {
namespace {

std::mutex lock;
std::map<int, HANDLE> &jobs() {
    static std::map<int, HANDLE> table;
    return table;
}

} // namespace

void remember_job(int pid, HANDLE job) {
    const std::lock_guard guard(lock);
    jobs()[pid] = job;
}

// The owner must call this before closing the handle, or a later terminate call would use a closed
// one.
void forget_job(int pid) {
    const std::lock_guard guard(lock);
    jobs().erase(pid);
}

bool terminate_job_of(int pid) {
    const std::lock_guard guard(lock);
    const auto it = jobs().find(pid);
    if (it == jobs().end())
        return false;
    // The lock is held during the call, so an owner that forgets the job first cannot close its
    // handle in the middle of it.
    return TerminateJobObject(it->second, 1) != 0;
}

std::size_t terminate_every_job() {
    const std::lock_guard guard(lock);
    for (const auto &entry : jobs())
        TerminateJobObject(entry.second, 1);
    // Their owners collect them as usual; the entries stay until then.
    return jobs().size();
}

} // namespace orva::platform::win32

namespace orva::platform {

std::size_t end_running_children() {
    return win32::terminate_every_job();
}

} // namespace orva::platform
