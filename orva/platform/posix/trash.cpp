#include "orva/platform/trash.hpp"

#include <chrono>

#include "orva/platform/process.hpp"

namespace orva::platform {

// The freedesktop trash through gio: it picks the home trash or the volume's .Trash-UID,
// writes the .trashinfo, and refuses rather than deleting when neither can be used.
Outcome move_to_trash(const std::filesystem::path &path) {
    auto result = run({"gio", "trash", "--", path.string()}, std::chrono::seconds(120));
    if (result.ok())
        return Outcome::success();
    if (!result.started)
        return Outcome::fail(Failure::Missing, 127, result.start_error);
    if (result.timed_out)
        return Outcome::fail(Failure::TimedOut, 124, result.err);
    return Outcome::fail(Failure::Refused, result.exit_code == 0 ? 1 : result.exit_code, result.err);
}

} // namespace orva::platform
