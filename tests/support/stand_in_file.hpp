#pragma once

#include <filesystem>
#include <string>

// The files behind the sandbox's stand-in programs, in the form this platform starts: shell
// scripts on Linux, a copy of the recorder program with its settings beside it on Windows.
namespace orva::test {

// A stand-in at `program` (".exe" added on Windows) that appends its argument vector (without
// argv[0]) to `log`, the count first and every field NUL-terminated, prints `output` and exits
// with `exit_code`.
void write_recorder(const std::filesystem::path &program, const std::filesystem::path &log, int exit_code,
                    const std::string &output);

// A stand-in that runs `body`, a POSIX shell script ("$@" holds the arguments). Linux only.
void write_script(const std::filesystem::path &program, const std::string &body);

} // namespace orva::test
