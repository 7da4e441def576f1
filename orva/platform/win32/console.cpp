#include "orva/platform/console.hpp"

#include <windows.h>

#include <cstdio>
#include <iostream>

#include "orva/platform/win32/wide.hpp"

namespace orva::platform {

void use_utf8_console() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
}

void write_to_parent_console() {
    const auto nowhere = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle == nullptr || handle == INVALID_HANDLE_VALUE;
    };
    // Streams handed over by the starter (a pipe, a file) are kept.
    const bool out = nowhere(STD_OUTPUT_HANDLE), err = nowhere(STD_ERROR_HANDLE);
    if ((!out && !err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    std::FILE *reopened = nullptr;
    if (out && freopen_s(&reopened, "CONOUT$", "w", stdout) == 0)
        std::cout.clear();
    if (err && freopen_s(&reopened, "CONOUT$", "w", stderr) == 0)
        std::cerr.clear();
    use_utf8_console();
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
