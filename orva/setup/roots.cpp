#include "orva/setup/roots.hpp"

#include <algorithm>

#include "orva/platform/environment.hpp"

namespace orva {
namespace {

// A folder that cannot be looked into (another user's build tree) counts as not ours: the
// installed layout is used then, never an abort.
bool is_inside(const std::filesystem::path &file, const std::filesystem::path &folder) {
    if (folder.empty())
        return false;
    std::error_code ec;
    const auto f = std::filesystem::weakly_canonical(file, ec);
    if (ec)
        return false;
    const auto d = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        return false;
    auto [end, _] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return end == d.end();
}

bool readable_folder(const std::filesystem::path &folder) {
    std::error_code ec;
    return std::filesystem::is_directory(folder, ec);
}

} // namespace

Roots choose_roots(const std::filesystem::path &executable, const std::filesystem::path &source_dir,
                   const std::filesystem::path &build_dir) {
    if (!source_dir.empty() && readable_folder(source_dir / "config") && is_inside(executable, build_dir))
        return {source_dir, source_dir};
    const auto shipped = executable.parent_path().parent_path() / "share" / "orva";
    return {shipped, platform::local_app_data_dir() / "ORVA AI"};
}

} // namespace orva
