/*
 * Writes the shell scripts that stand in for programs and makes them executable. Log path and
 * output pass through shell_quote; a script body goes in as given.
 */
#include <fstream>

#include "tests/support/stand_in_file.hpp"

namespace fs = std::filesystem;

namespace orva::test {
namespace {

// Inside single quotes only the quote itself is special, so it closes, escapes and reopens: it's
// becomes 'it'\''s'.
std::string shell_quote(const std::string &text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

void write_recorder(const fs::path &program, const fs::path &log, int exit_code, const std::string &output) {
    {
        // The block closes the stream, so the script is complete before its mode is set. The $#
        // test matters because printf without arguments would still write one NUL, an extra empty
        // field.
        std::ofstream out(program);
        // The count first, then each argument; all NUL-terminated, so any text survives.
        out << "#!/bin/sh\n"
            << "{ printf '%s\\0' \"$#\"; [ $# -gt 0 ] && printf '%s\\0' \"$@\"; } >> " << shell_quote(log.string())
            << "\n";
        if (!output.empty())
            out << "printf '%s' " << shell_quote(output) << "\n";
        out << "exit " << exit_code << "\n";
    }
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

void write_script(const fs::path &program, const std::string &body) {
    {
        std::ofstream out(program);
        out << "#!/bin/sh\n" << body << "\n";
    }
    fs::permissions(program, fs::perms::owner_all);
}

} // namespace orva::test
