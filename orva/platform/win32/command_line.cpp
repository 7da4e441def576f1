/*
 * Joins an argument vector into the single string Windows gives a new process, and finds the path
 * of the command shell.
 */
#include "orva/platform/win32/command_line.hpp"

#include <windows.h>

namespace orva::platform::win32 {
namespace {

void append_quoted(std::wstring &line, const std::wstring &arg) {
    // An argument without blanks or quotes goes in unchanged, backslashes included. An empty one
    // must be quoted, or it would vanish from the child's argv.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled, and the quote escaped.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

} // namespace

std::wstring command_line(const std::vector<std::wstring> &argv) {
    std::wstring line;
    for (const auto &arg : argv) {
        if (!line.empty())
            line += L' ';
        append_quoted(line, arg);
    }
    return line;
}

std::wstring command_shell() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetEnvironmentVariableW(L"ComSpec", buffer, MAX_PATH + 1);
    // A value too long for the buffer returns the size it needs, which is above MAX_PATH, so the
    // fallback is taken.
    if (n > 0 && n <= MAX_PATH)
        return std::wstring(buffer, n);
    n = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    if (n > 0 && n <= MAX_PATH)
        return std::wstring(buffer, n) + L"\\cmd.exe";
    return L"C:\\Windows\\System32\\cmd.exe";
}

} // namespace orva::platform::win32
