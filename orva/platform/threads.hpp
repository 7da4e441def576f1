#pragma once

#include <cstdint>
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

} // namespace orva::platform
