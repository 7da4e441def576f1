/*
 * Names and identifies threads, ends another process together with its tree where a job is known,
 * and runs work with standard error sent to NUL. The functions that name threads do nothing
 * useful, but do no harm, on systems without thread descriptions.
 */
#include "orva/platform/threads.hpp"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "orva/platform/win32/jobs.hpp"
#include "orva/platform/win32/kernel_function.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {
namespace {

// Thread descriptions arrived in Windows 10 1607: looked up, so older systems still start.
using SetDescription = HRESULT(WINAPI *)(HANDLE, PCWSTR);
using GetDescription = HRESULT(WINAPI *)(HANDLE, PWSTR *);

} // namespace

void set_current_thread_name(std::string_view name) {
    // Looked up once, on the first call; null where the system lacks it.
    static const auto set = win32::kernel_function<SetDescription>("SetThreadDescription");
    if (set)
        set(GetCurrentThread(), win32::wide(name).c_str());
}

std::string_view current_thread_name(char (&buffer)[64]) {
    static const auto get = win32::kernel_function<GetDescription>("GetThreadDescription");
    buffer[0] = '\0';
    wchar_t *description = nullptr;
    if (get && SUCCEEDED(get(GetCurrentThread(), &description)) && description) {
        const auto text = win32::narrow(description);
        // At most 63 bytes are copied, which leaves room for the terminator. The returned view
        // points into the caller's buffer.
        const auto n = std::min(text.size(), sizeof buffer - 1);
        text.copy(buffer, n);
        buffer[n] = '\0';
    }
    if (description)
        LocalFree(description);
    return std::string_view(buffer);
}

std::uint64_t current_thread_id() {
    return GetCurrentThreadId();
}

std::uint64_t current_process_id() {
    return GetCurrentProcessId();
}

// Windows has no polite request to a windowless child: the tree is ended.
void terminate_process_group(int leader) {
    // A leader with a known job ends with its whole tree; otherwise just that one process is
    // ended.
    if (leader <= 0 || win32::terminate_job_of(leader))
        return;
    const win32::Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(leader)));
    if (process)
        TerminateProcess(process.get(), 1);
}

void with_standard_error_silenced(const std::function<void()> &work) {
    // Keeps a duplicate of descriptor 2 to go back to. If it or NUL cannot be opened, the work
    // runs with standard error unchanged.
    const int saved = _dup(2);
    const int null = _open("NUL", _O_WRONLY);
    if (saved >= 0 && null >= 0)
        _dup2(null, 2);
    if (null >= 0)
        _close(null);
    // Runs on both ways out, so an exception does not leave standard error silenced.
    auto restore = [saved] {
        if (saved >= 0) {
            _dup2(saved, 2);
            _close(saved);
        }
    };
    try {
        work();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace orva::platform
