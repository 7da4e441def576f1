/*
 * Creates and renames files without replacing, copies times without following links, and walks
 * folder trees. Failed calls come back as error codes built from errno, which is read before
 * another call can change it. walk_tree hands entries to a callback and answers whether it
 * finished, was stopped or failed.
 */
#include "orva/platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace orva::platform {
namespace {

std::error_code last_error() {
    return {errno, std::generic_category()};
}

} // namespace

std::error_code create_new_file(const std::filesystem::path &path) {
    // O_EXCL makes the existence check and the creation one step: if the name exists, even as a
    // dangling link, this fails with EEXIST.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return last_error();
    ::close(fd);
    return {};
}

std::error_code rename_no_replace(const std::filesystem::path &from, const std::filesystem::path &to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    const int error = errno;
    // These two say that the flag or the call is unsupported. Anything else, such as EEXIST, is
    // the real answer and goes back unchanged.
    if (error != EINVAL && error != ENOSYS)
        return {error, std::generic_category()};
    // A file system without RENAME_NOREPLACE: a hard link fails rather than replace, which is
    // the same promise for files. Folders get a check right before the rename.
    struct stat st {};
    if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return {};
        }
        // EPERM and ENOTSUP mean no hard links here, so the checked rename below takes over;
        // EEXIST is returned.
        if (errno != EPERM && errno != ENOTSUP)
            return last_error();
    }
    if (::lstat(to.c_str(), &st) == 0)
        return std::make_error_code(std::errc::file_exists);
    if (::rename(from.c_str(), to.c_str()) != 0)
        return last_error();
    return {};
}

std::error_code copy_times(const std::filesystem::path &from, const std::filesystem::path &to) {
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0)
        return last_error();
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return last_error();
    return {};
}

WalkEnd walk_tree(const std::filesystem::path &root, const std::function<WalkStep(const WalkEntry &)> &visit) {
    // Folders still to list. One open folder at a time, so depth never runs out of descriptors.
    const std::string root_text = root.string();
    // A stack: with subfolders a and b, b is pushed first and a is popped next. A folder's own
    // entries are visited before its subfolders are opened.
    std::vector<std::string> pending{root_text};
    std::vector<std::string> below;
    std::string path;
    while (!pending.empty()) {
        const std::string folder = std::move(pending.back());
        pending.pop_back();
        // The root may be a link to a folder. Below it O_NOFOLLOW refuses links, so a folder
        // swapped for one after listing is skipped.
        const int fd =
            ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (folder == root_text ? 0 : O_NOFOLLOW));
        if (fd < 0) {
            if (errno == EACCES || errno == EPERM || errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
                continue; // refused, or gone or replaced since it was listed
            return WalkEnd::Failed;
        }
        DIR *dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return WalkEnd::Failed;
        }
        below.clear();
        const bool slash = !folder.empty() && folder.back() == '/';
        while (true) {
            // readdir returns null both at the end and on error; a cleared errno tells them apart,
            // whatever visit left in it.
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry) {
                if (errno != 0) {
                    ::closedir(dir);
                    return WalkEnd::Failed;
                }
                break;
            }
            const std::string_view name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            bool is_dir = entry->d_type == DT_DIR;
            // Some file systems leave the type out, so it is looked up without following links; a
            // failed lookup counts as not a folder.
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st {};
                is_dir = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            path.assign(folder);
            if (!slash)
                path += '/';
            path += name;
            // The name is a view into path, which the next entry overwrites.
            if (visit(WalkEntry{path, std::string_view(path).substr(path.size() - name.size()), is_dir}) ==
                WalkStep::Stop) {
                ::closedir(dir);
                return WalkEnd::Stopped;
            }
            if (is_dir)
                below.push_back(path);
        }
        ::closedir(dir);
        // Reversed so that the folder read first is listed next.
        pending.insert(pending.end(), std::make_move_iterator(below.rbegin()), std::make_move_iterator(below.rend()));
    }
    return WalkEnd::Finished;
}

} // namespace orva::platform
