#include "orva/platform/console.hpp"

#include <windows.h>

#include <iostream>

#include "orva/platform/win32/wide.hpp"

namespace orva::platform {

void use_utf8_console() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

std::optional<std::string> read_console_line() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) {
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        return line;
    }
    // ReadFile on a console set to UTF-8 loses every non-ASCII character on many Windows
    // versions; the wide call does not.
    std::wstring line;
    wchar_t buffer[512];
    while (line.empty() || line.back() != L'\n') {
        DWORD read = 0;
        if (!ReadConsoleW(input, buffer, static_cast<DWORD>(std::size(buffer)), &read, nullptr) || read == 0)
            break;
        line.append(buffer, read);
    }
    // Ctrl+Z at the start of a line is the console's end of input.
    if (line.empty() || line.front() == L'\x1a')
        return std::nullopt;
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r'))
        line.pop_back();
    return win32::narrow(line);
}

} // namespace orva::platform
