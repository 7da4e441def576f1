/*
 * Chooses the pair of directories the program works from: the source tree when the executable runs
 * from its build folder, otherwise the shipped share folder paired with a per-user data folder.
 */
#include "orva/core/roots.hpp"

#include "orva/platform/environment.hpp"

namespace orva {
namespace {

bool is_inside(const std::filesystem::path &file, const std::filesystem::path &folder) {
    if (folder.empty())
        return false;
    const auto f = std::filesystem::weakly_canonical(file);
    const auto d = std::filesystem::weakly_canonical(folder);
    // Whole path components are compared, so /a/build contains /a/build/bin/orva but not
    // /a/build2/orva.
    auto [end, _] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
    return end == d.end();
}

} // namespace

Roots choose_roots(const std::filesystem::path &executable, const std::filesystem::path &source_dir,
                   const std::filesystem::path &build_dir) {
    if (!source_dir.empty() && std::filesystem::exists(source_dir / "config") && is_inside(executable, build_dir))
        return {source_dir, source_dir};
    // Two levels up from the executable: /opt/x/bin/orva gives /opt/x/share/orva.
    const auto shipped = executable.parent_path().parent_path() / "share" / "orva";
    return {shipped, platform::local_app_data_dir() / "ORVA AI"};
}

} // namespace orva
