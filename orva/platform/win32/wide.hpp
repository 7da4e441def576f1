#pragma once

// UTF-8 inside, UTF-16 at the Win32 boundary: the conversions and the system's error texts.
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace orva::platform::win32 {

std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// The system's description of a GetLastError code, in UTF-8 without the trailing line break.
std::string error_text(DWORD code);
// A Win32 error as an error code; the conditions callers test (exists, not found, access,
// another drive) compare equal to their std::errc.
std::error_code error_code(DWORD code);
// The path's text with backslash separators, as Windows shows it.
std::string path_utf8(const std::filesystem::path &path);

// Closes a kernel handle when it goes.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(Handle &&o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Handle &operator=(Handle &&o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { reset(); }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void reset(HANDLE h = nullptr) {
        if (h_)
            CloseHandle(h_);
        h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

  private:
    HANDLE h_ = nullptr;
};

} // namespace orva::platform::win32
