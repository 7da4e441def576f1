#include "orva/core/undo/snapshot.hpp"

#include <map>
#include <string>
#include <system_error>

#include "orva/platform/files.hpp"
#include "orva/text/path.hpp"

namespace fs = std::filesystem;

namespace orva {
namespace {

// Kind, and size and time for a file, of one entry, not following links.
nlohmann::ordered_json describe(const fs::path &path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status))
        return nullptr;
    if (fs::is_symlink(status)) {
        const auto target = fs::read_symlink(path, ec);
        return {{"type", "link"}, {"target", text::utf8(target)}};
    }
    if (fs::is_directory(status))
        return {{"type", "folder"}};
    if (fs::is_regular_file(status)) {
        const auto size = fs::file_size(path, ec);
        const auto time = fs::last_write_time(path, ec);
        return {{"type", "file"},
                {"size", ec ? -1 : static_cast<std::int64_t>(size)},
                {"mtime", static_cast<std::int64_t>(time.time_since_epoch().count())}};
    }
    return {{"type", "other"}};
}

} // namespace

nlohmann::ordered_json snapshot(const fs::path &path) {
    auto shot = describe(path);
    if (shot.is_null() || shot["type"] != "folder")
        return shot;
    // Sorted by name, so that two listings of the same folder compare equal whatever order the
    // system lists them in.
    std::map<std::string, nlohmann::ordered_json> listing;
    const auto end = platform::walk_tree(path, [&](const platform::WalkEntry &entry) {
        const fs::path at = text::to_path(entry.path);
        listing[text::utf8(at.lexically_relative(path))] = describe(at);
        return platform::WalkStep::Continue;
    });
    auto entries = nlohmann::ordered_json::object();
    for (auto &[name, entry] : listing)
        entries[name] = std::move(entry);
    // A listing cut short cannot vouch for the folder.
    shot["entries"] = end == platform::WalkEnd::Finished ? entries : nlohmann::ordered_json("?");
    return shot;
}

} // namespace orva
