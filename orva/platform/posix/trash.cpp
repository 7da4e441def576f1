#include "orva/platform/trash.hpp"

#include <chrono>

#include "orva/platform/process.hpp"
#include "orva/text/utf8.hpp"

namespace orva::platform {

// The freedesktop trash through gio: it picks the home trash or the volume's .Trash-UID,
// writes the .trashinfo, and refuses rather than deleting when neither can be used.
bool move_to_trash(const std::filesystem::path &path, std::string *error) {
    auto result = run({"gio", "trash", "--", path.string()}, std::chrono::seconds(120));
    if (result.ok())
        return true;
    if (error) {
        if (!result.started)
            *error = result.start_error;
        else if (result.timed_out)
            *error = "gio trash tidak selesai dalam masa";
        else
            *error = std::string(text::trim(text::decode_lossy(result.err)));
    }
    return false;
}

} // namespace orva::platform
