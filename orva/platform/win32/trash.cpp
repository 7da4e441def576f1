#include "orva/platform/trash.hpp"

#include <windows.h>

#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "orva/platform/folders.hpp"
#include "orva/platform/trash_record.hpp"
#include "orva/platform/win32/kernel_function.hpp"
#include "orva/platform/win32/wide.hpp"

namespace fs = std::filesystem;

namespace orva::platform {
namespace {

// A place recycled items go. Windows keeps them per drive and per user, each item `$R…` with a
// `$I…` record of where it came from; Wine's shell keeps them in the host's freedesktop trash,
// `files/` and `info/…trashinfo`.
struct Bin {
    fs::path items;
    fs::path records;
    bool freedesktop = false;
};

// Wine's own exports; absent on Windows, which is how the two are told apart.
using UnixFileName = char *(CDECL *)(LPCWSTR);

UnixFileName unix_file_name() {
    static const auto f = win32::kernel_function<UnixFileName>("wine_get_unix_file_name");
    return f;
}

std::wstring user_sid() {
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw))
        return {};
    const win32::Handle token(raw);
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return {};
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &text))
        return {};
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

// The host trash Wine recycles into, through Wine's \\?\unix namespace: the same folder its
// shell computes from the host's XDG data folder or, without one, the home folder.
std::optional<fs::path> wine_trash() {
    if (!unix_file_name())
        return std::nullopt;
    std::wstring base;
    if (const wchar_t *data = _wgetenv(L"WINE_HOST_XDG_DATA_HOME"); data && data[0] == L'/') {
        base = std::wstring(L"\\\\?\\unix") + data + L"/Trash";
    } else if (const wchar_t *home = _wgetenv(L"WINEHOMEDIR"); home && home[0]) {
        base = std::wstring(home) + L"/.local/share/Trash";
        if (base.size() > 1)
            base[1] = L'\\'; // \??\unix… is the kernel's spelling of \\?\unix…
    } else {
        return std::nullopt;
    }
    for (auto &c : base)
        if (c == L'/')
            c = L'\\';
    return fs::path(base);
}

std::vector<Bin> bins_for(const fs::path &absolute) {
    std::vector<Bin> bins;
    if (const auto sid = user_sid(); !sid.empty()) {
        const auto folder = path_anchor(absolute) / L"$Recycle.Bin" / sid;
        bins.push_back({folder, folder, false});
    }
    if (const auto trash = wine_trash())
        bins.push_back({*trash / L"files", *trash / L"info", true});
    return bins;
}

std::set<fs::path> records_in(const Bin &bin) {
    std::set<fs::path> found;
    const std::wstring pattern = (bin.records / (bin.freedesktop ? L"*.trashinfo" : L"$I*")).native();
    WIN32_FIND_DATAW data{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            found.insert(bin.records / data.cFileName);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return found;
}

// The original path in a `$I` record: a version, the size and the deletion time (8 bytes each),
// then the path: 260 characters in version 1, a length and the characters in version 2.
std::wstring windows_record_origin(const fs::path &record) {
    std::ifstream in(record, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 24)
        return {};
    std::uint64_t version = 0;
    std::memcpy(&version, bytes.data(), sizeof version);
    std::size_t start = 24;
    std::size_t count = 260;
    if (version == 2) {
        if (bytes.size() < 28)
            return {};
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.data() + 24, sizeof length);
        start = 28;
        count = length;
    } else if (version != 1) {
        return {};
    }
    count = std::min(count, (bytes.size() - start) / sizeof(wchar_t));
    std::wstring path(count, L'\0');
    std::memcpy(path.data(), bytes.data() + start, count * sizeof(wchar_t));
    path.resize(wcsnlen(path.c_str(), path.size()));
    return path;
}

bool same_path(const std::wstring &a, const std::wstring &b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool records_origin(const Bin &bin, const fs::path &record, const fs::path &absolute) {
    if (!bin.freedesktop)
        return same_path(windows_record_origin(record), absolute.native());
    // Wine writes the host's path of the item.
    char *unix_path = unix_file_name()(absolute.c_str());
    if (!unix_path)
        return false;
    const bool same = trash_record_path(record) == unix_path;
    HeapFree(GetProcessHeap(), 0, unix_path);
    return same;
}

fs::path item_of(const Bin &bin, const fs::path &record) {
    if (bin.freedesktop)
        return bin.items / record.stem();
    return bin.items / (L"$R" + record.filename().native().substr(2));
}

// The record the recycle of `absolute` added, and its item: the first new record in any bin
// that names the item's old path and whose item is there.
TrashEntry find_entry(const std::vector<Bin> &bins, const std::vector<std::set<fs::path>> &before,
                      const fs::path &absolute) {
    for (std::size_t i = 0; i < bins.size(); ++i) {
        for (const auto &record : records_in(bins[i])) {
            if (before[i].contains(record) || !records_origin(bins[i], record, absolute))
                continue;
            auto item = item_of(bins[i], record);
            if (platform::exists(item))
                return {std::move(item), record};
        }
    }
    return {};
}

} // namespace

// The Recycle Bin through the shell, with undo allowed. A drive without a Recycle Bin would
// delete for good: that is refused, and the item stays where it is.
Outcome move_to_trash(const fs::path &path, TrashEntry *entry) {
    if (entry)
        *entry = {};
    const auto absolute = canonical_form(path);
    if (!platform::exists(absolute))
        return Outcome::fail(Failure::System, ERROR_FILE_NOT_FOUND, win32::error_text(ERROR_FILE_NOT_FOUND));
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    const std::wstring anchor = path_anchor(absolute).native();
    if (FAILED(SHQueryRecycleBinW(anchor.c_str(), &bin)))
        return Outcome::fail(Failure::Refused, ERROR_NOT_SUPPORTED,
                             "No Recycle Bin on " + win32::narrow(anchor) + ": it would be deleted for good");

    // The records there before, so that the one this recycle adds can be told apart.
    std::vector<Bin> bins;
    std::vector<std::set<fs::path>> before;
    if (entry) {
        bins = bins_for(absolute);
        for (const auto &each : bins)
            before.push_back(records_in(each));
    }

    std::wstring from = absolute.native();
    from.push_back(L'\0'); // the list of paths ends with an empty one
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // FOF_WANTNUKEWARNING: should the shell still decide to delete for good, it asks first
    // instead of doing it quietly.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT | FOF_WANTNUKEWARNING;
    const int result = SHFileOperationW(&op);
    if (result != 0)
        return Outcome::fail(Failure::System, result, win32::error_text(static_cast<DWORD>(result)));
    if (op.fAnyOperationsAborted || platform::exists(absolute))
        return Outcome::fail(Failure::Refused, ERROR_CANCELLED, win32::error_text(ERROR_CANCELLED));
    if (entry)
        *entry = find_entry(bins, before, absolute);
    return Outcome::success();
}

} // namespace orva::platform
