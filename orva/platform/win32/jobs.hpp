#pragma once

#include <windows.h>

#include <cstddef>

namespace orva::platform::win32 {

// The job object that holds each running child's tree, by the child's process id, so that
// another thread may end the tree knowing only the id.
void remember_job(int pid, HANDLE job);
void forget_job(int pid);
// Ends every process of the job of `pid`; false when there is none.
bool terminate_job_of(int pid);
// Ends every remembered tree; how many there were.
std::size_t terminate_every_job();

} // namespace orva::platform::win32
