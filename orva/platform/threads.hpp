#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace orva::platform {

// Names the calling thread, so it shows in debuggers and `top -H`; cut to what the system
// keeps (15 bytes on Linux).
void set_current_thread_name(std::string_view name);
// The calling thread's name as the system holds it.
std::string_view current_thread_name(char (&buffer)[64]);
// The system's numeric identifier of the calling thread, and of this process.
std::uint64_t current_thread_id();
std::uint64_t current_process_id();

// Asks every process of the group led by `leader` to terminate. Used where another thread owns
// the Process and waits on it; the owner reaps it.
void terminate_process_group(int leader);

// Runs `work` with this process's standard error sent to /dev/null, for libraries that print
// their probing to it (the audio libraries list every device they cannot open).
void with_standard_error_silenced(const std::function<void()> &work);

} // namespace orva::platform
