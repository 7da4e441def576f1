#include "orva/platform/trash.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <vector>

#include "orva/platform/environment.hpp"
#include "orva/platform/files.hpp"
#include "orva/platform/folders.hpp"
#include "orva/platform/process.hpp"
#include "orva/platform/trash_record.hpp"

namespace fs = std::filesystem;

namespace orva::platform {
namespace {

// A trash folder and the folder its records' paths are relative to (empty: absolute paths).
struct TrashDir {
    fs::path dir;
    fs::path top;
};

// The top of the mounted file system that holds `path`.
fs::path mount_top(const fs::path &path) {
    struct stat own {};
    fs::path at = path.parent_path();
    if (::lstat(at.c_str(), &own) != 0)
        return {};
    while (at.has_parent_path() && at != at.parent_path()) {
        struct stat up {};
        if (::stat(at.parent_path().c_str(), &up) != 0 || up.st_dev != own.st_dev)
            break;
        at = at.parent_path();
    }
    return at;
}

// Where gio may have put `path`: the home trash, or the trash at the top of its file system.
std::vector<TrashDir> trash_dirs(const fs::path &path) {
    std::vector<TrashDir> dirs{{local_app_data_dir() / "Trash", {}}};
    if (auto top = mount_top(path); !top.empty()) {
        const auto uid = std::to_string(::getuid());
        dirs.push_back({top / (".Trash-" + uid), top});
        dirs.push_back({top / ".Trash" / uid, top});
    }
    return dirs;
}

std::set<fs::path> records(const TrashDir &trash) {
    std::set<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(trash.dir / "info", ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".trashinfo")
            found.insert(it->path());
    return found;
}

bool names(const TrashDir &trash, const fs::path &record, const fs::path &original) {
    const fs::path written = trash_record_path(record);
    if (written == original)
        return true;
    return !trash.top.empty() && trash.top / written == original;
}

} // namespace

// The freedesktop trash through gio: it picks the home trash or the volume's .Trash-UID,
// writes the .trashinfo, and refuses rather than deleting when neither can be used.
Outcome move_to_trash(const fs::path &path, TrashEntry *entry) {
    // The records there before, so that the one gio adds can be told apart.
    const auto dirs = trash_dirs(path);
    std::vector<std::set<fs::path>> before;
    if (entry)
        for (const auto &trash : dirs)
            before.push_back(records(trash));

    auto result = run({"gio", "trash", "--", path.string()}, std::chrono::seconds(120));
    if (!result.ok()) {
        if (!result.started)
            return Outcome::fail(Failure::Missing, 127, result.start_error);
        if (result.timed_out)
            return Outcome::fail(Failure::TimedOut, 124, result.err);
        return Outcome::fail(Failure::Refused, result.exit_code == 0 ? 1 : result.exit_code, result.err);
    }
    if (entry) {
        *entry = {};
        for (std::size_t i = 0; i < dirs.size() && entry->item.empty(); ++i) {
            for (const auto &record : records(dirs[i])) {
                if (before[i].contains(record) || !names(dirs[i], record, path))
                    continue;
                auto item = dirs[i].dir / "files" / record.stem();
                if (platform::exists(item)) {
                    *entry = {std::move(item), record};
                    break;
                }
            }
        }
    }
    return Outcome::success();
}

} // namespace orva::platform
