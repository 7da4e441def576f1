#pragma once

#include <windows.h>

namespace orva::platform::win32 {

// The job object that holds each running child's tree, by the child's process id, so that
// another thread may end the tree knowing only the id.
void remember_job(int pid, HANDLE job);
void forget_job(int pid);
// Ends every process of the job of `pid`; false when there is none.
bool terminate_job_of(int pid);

} // namespace orva::platform::win32
