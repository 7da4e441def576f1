#pragma once

#include <string>
#include <vector>

namespace orva::platform::win32 {

// One command line from an argument vector, quoted by the Microsoft C runtime's rules, so the
// child's argv is the vector again.
std::wstring command_line(const std::vector<std::wstring> &argv);

// The full path of cmd.exe: %ComSpec%, else the system folder's.
std::wstring command_shell();

} // namespace orva::platform::win32
