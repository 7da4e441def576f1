#include "orva/platform/folders.hpp"

#include <shlobj.h>

#include <array>
#include <optional>
#include <string>

#include "orva/platform/environment.hpp"
#include "orva/platform/win32/known_folder.hpp"
#include "orva/platform/win32/wide.hpp"

namespace fs = std::filesystem;

namespace orva::platform {
namespace {

struct FolderName {
    const KNOWNFOLDERID *id;
    const wchar_t *english; // the usual name under the profile
};
const std::array<FolderName, 6> FOLDERS{{{&FOLDERID_Desktop, L"Desktop"},
                                         {&FOLDERID_Downloads, L"Downloads"},
                                         {&FOLDERID_Documents, L"Documents"},
                                         {&FOLDERID_Pictures, L"Pictures"},
                                         {&FOLDERID_Music, L"Music"},
                                         {&FOLDERID_Videos, L"Videos"}}};

bool is_separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The text without separators at its end, keeping the root's own.
fs::path without_trailing_separator(const fs::path &path) {
    std::wstring text = path.native();
    const auto root = path.root_path().native().size();
    while (text.size() > root && is_separator(text.back()))
        text.pop_back();
    return fs::path(std::move(text));
}

// The final path of something that exists, links followed, or absent.
std::optional<fs::path> final_path(const fs::path &path) {
    const win32::Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file)
        return std::nullopt;
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= buffer.size()) {
        buffer.resize(n + 1);
        n = GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (n == 0 || n >= buffer.size())
        return std::nullopt;
    buffer.resize(n);
    // The answer carries the long-path prefix: \\?\C:\... or \\?\UNC\server\share\...
    if (buffer.starts_with(L"\\\\?\\UNC\\"))
        buffer = L"\\\\" + buffer.substr(8);
    else if (buffer.starts_with(L"\\\\?\\"))
        buffer = buffer.substr(4);
    return fs::path(std::move(buffer));
}

fs::path env_folder(const char *variable, const wchar_t *fallback) {
    if (auto value = get_env(variable); value && !value->empty())
        return fs::path(win32::wide(*value));
    return fs::path(fallback);
}

} // namespace

// The known folders belong to the profile Windows set up; when the environment names another
// profile (a roaming copy, a test's sandbox), its folders are the usual names under it.
UserFolders user_folders() {
    const auto home = home_dir();
    const auto profile = win32::known_folder(FOLDERID_Profile);
    const bool own_profile =
        profile && same_name(without_trailing_separator(*profile), without_trailing_separator(home));
    UserFolders folders;
    for (std::size_t i = 0; i < FOLDERS.size(); ++i) {
        std::optional<fs::path> known;
        if (own_profile)
            known = win32::known_folder(*FOLDERS[i].id);
        folders.paths[i] = known ? *known : home / FOLDERS[i].english;
    }
    return folders;
}

fs::path temp_dir() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH)
        return env_folder("WINDIR", L"C:\\Windows") / L"Temp";
    return without_trailing_separator(fs::path(std::wstring(buffer, n)));
}

bool exists(const fs::path &path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<fs::path> drive_roots() {
    std::vector<fs::path> roots;
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (drives & (1u << i))
            roots.emplace_back(std::wstring{static_cast<wchar_t>(L'A' + i), L':', L'\\'});
    if (roots.empty())
        roots.push_back(home_dir().root_path());
    return roots;
}

std::vector<fs::path> system_folders() {
    return {env_folder("WINDIR", L"C:\\Windows"), env_folder("ProgramFiles", L"C:\\Program Files"),
            env_folder("ProgramFiles(x86)", L"C:\\Program Files (x86)")};
}

bool touches_root_entry(const fs::path &) {
    return false;
}

fs::path canonical_form(const fs::path &path) {
    fs::path absolute = path.is_absolute() ? path : working_dir() / path;
    absolute = absolute.lexically_normal().make_preferred();
    // The longest leading part that exists is settled by the system (links followed, the
    // letter case it stores); what follows stays as written.
    fs::path head = absolute;
    fs::path tail;
    while (true) {
        if (auto real = final_path(head)) {
            if (!tail.empty())
                *real = (*real / tail).lexically_normal();
            return without_trailing_separator(real->make_preferred());
        }
        if (!head.has_relative_path())
            break;
        tail = tail.empty() ? head.filename() : head.filename() / tail;
        head = head.parent_path();
    }
    return without_trailing_separator(absolute);
}

bool same_name(const fs::path &a, const fs::path &b) {
    auto x = a.native();
    auto y = b.native();
    for (auto *text : {&x, &y})
        for (auto &c : *text)
            if (c == L'/')
                c = L'\\';
    return CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) ==
           CSTR_EQUAL;
}

fs::path path_anchor(const fs::path &path) {
    // A share's root is \\server\share\: the share name belongs to the anchor. Read from the text,
    // since the C++ library here does not take \\server for a root name.
    const auto &text = path.native();
    if (text.size() > 2 && is_separator(text[0]) && is_separator(text[1])) {
        const auto server_end = text.find_first_of(L"\\/", 2);
        if (server_end != std::wstring::npos) {
            const auto share_end = text.find_first_of(L"\\/", server_end + 1);
            return fs::path(text.substr(0, share_end) + L"\\").make_preferred();
        }
    }
    return fs::path(path.root_path()).make_preferred();
}

std::string_view path_separators() {
    return "\\/";
}

} // namespace orva::platform
