/*
 * Creates, renames, time-stamps and lists files through Win32 calls. Creating and renaming refuse
 * a name that is already taken within the one system call, so there is no gap between a check and
 * the act. The tree walk keeps its own stack of folders and hands each entry to a callback that
 * can stop it. Failures come back as values made from the last error, which is read before any
 * clean-up call could change it.
 */
#include "orva/platform/files.hpp"

#include <random>
#include <string>
#include <vector>

#include "orva/platform/folders.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {
namespace {

std::error_code last_error() {
    return win32::error_code(GetLastError());
}

// Opens a file or folder itself (a link, not its target) to read or set its attributes.
win32::Handle open_entry(const std::filesystem::path &path, DWORD access) {
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Sharing everything keeps
    // this brief open from blocking others who read, write or delete the entry.
    return win32::Handle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
}

} // namespace

std::error_code create_new_file(const std::filesystem::path &path) {
    // CREATE_NEW fails if the name exists, so success means that this call made the file, which is
    // left empty.
    const win32::Handle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return last_error();
    return {};
}

std::error_code rename_no_replace(const std::filesystem::path &from, const std::filesystem::path &to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails on anything at `to`; without
    // MOVEFILE_COPY_ALLOWED a move to another drive fails with ERROR_NOT_SAME_DEVICE.
    if (!MoveFileExW(from.c_str(), to.c_str(), 0))
        return last_error();
    return {};
}

std::error_code copy_times(const std::filesystem::path &from, const std::filesystem::path &to) {
    const auto source = open_entry(from, FILE_READ_ATTRIBUTES);
    if (!source)
        return last_error();
    FILETIME created{}, accessed{}, written{};
    if (!GetFileTime(source.get(), &created, &accessed, &written))
        return last_error();
    const auto target = open_entry(to, FILE_WRITE_ATTRIBUTES);
    if (!target)
        return last_error();
    // The null leaves the target's creation time as it is; only the access and write times are
    // carried over.
    if (!SetFileTime(target.get(), nullptr, &accessed, &written))
        return last_error();
    return {};
}

WalkEnd walk_tree(const std::filesystem::path &root, const std::function<WalkStep(const WalkEntry &)> &visit) {
    // Folders still to be listed, used as a stack in place of recursion, so a deep tree does not
    // use up the call stack. The root is put into backslash form first, as each reported path
    // starts with it.
    std::vector<std::wstring> pending{std::filesystem::path(root).make_preferred().native()};
    std::vector<std::wstring> below;
    std::string path;
    while (!pending.empty()) {
        const std::wstring folder = std::move(pending.back());
        pending.pop_back();
        const bool separator = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
        const std::wstring pattern = folder + (separator ? L"*" : L"\\*");
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            // These errors skip one folder and let the walk go on. They cover the root as well: a
            // missing root ends as Finished without a single visit.
            if (error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                error == ERROR_DIRECTORY || error == ERROR_NO_MORE_FILES)
                continue; // refused, or gone or replaced since it was listed
            return WalkEnd::Failed;
        }
        below.clear();
        const std::string prefix = win32::narrow(folder) + (separator ? "" : "\\");
        do {
            const std::wstring_view wname(data.cFileName);
            if (wname == L"." || wname == L"..")
                continue;
            // A link or junction to a folder is not walked into.
            const bool is_dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                                !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
            const std::string name = win32::narrow(wname);
            path = prefix + name;
            // The name is a view into `path`, which the next entry overwrites, so a visitor that
            // wants to keep it must copy it. For C:\docs\a.txt the view is the last 5 characters.
            if (visit(WalkEntry{path, std::string_view(path).substr(path.size() - name.size()), is_dir}) ==
                WalkStep::Stop) {
                FindClose(find);
                return WalkEnd::Stopped;
            }
            if (is_dir)
                below.push_back(win32::wide(path));
        } while (FindNextFileW(find, &data));
        // FindNextFileW returns false both at the end and on an error; only ERROR_NO_MORE_FILES
        // means the folder was listed in full. It is read before FindClose, which could replace
        // it.
        const DWORD error = GetLastError();
        FindClose(find);
        if (error != ERROR_NO_MORE_FILES)
            return WalkEnd::Failed;
        // Folders are taken from the back of the stack, so they go in reversed to come out in
        // listing order. With a and b found, b is pushed before a; then a and all below it are
        // walked before b.
        pending.insert(pending.end(), std::make_move_iterator(below.rbegin()), std::make_move_iterator(below.rend()));
    }
    return WalkEnd::Finished;
}

std::optional<std::filesystem::path> create_temp_file(std::string_view prefix, std::string_view suffix,
                                                      std::string *error) {
    static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // The bounds are inclusive, and sizeof counts the closing NUL: 36 characters make 37 bytes, so
    // the last index is 35.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof LETTERS - 2);
    const auto folder = temp_dir();
    DWORD last = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < 8; ++i)
            name += LETTERS[pick(random)];
        name += suffix;
        const auto path = folder / win32::wide(name);
        const win32::Handle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file)
            return path;
        last = GetLastError();
        // Only a name already taken is worth another try with new letters. Other errors, such as a
        // missing folder, would come back each time, so they end the loop at once.
        if (last != ERROR_FILE_EXISTS && last != ERROR_ALREADY_EXISTS)
            break;
    }
    // `error` may be null, and it is written only on failure, with the text of the last attempt's
    // error.
    if (error)
        *error = win32::error_text(last);
    return std::nullopt;
}

} // namespace orva::platform
