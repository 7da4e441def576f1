#include "orva/platform/trash.hpp"

#include <chrono>

#include "orva/platform/process.hpp"
#include "orva/text/utf8.hpp"

namespace orva::platform {

// The freedesktop trash through gio: it picks the home trash or the volume's .Trash-UID,
// writes the .trashinfo, and refuses rather than deleting when neither can be used.
int move_to_trash(const std::filesystem::path &path, std::string *error) {
    auto result = run({"gio", "trash", "--", path.string()}, std::chrono::seconds(120));
    if (result.ok())
        return 0;
    int code = result.exit_code;
    std::string reason;
    if (!result.started) {
        code = 127;
        reason = result.start_error;
    } else if (result.timed_out) {
        code = 124;
        reason = "gio trash did not finish";
    } else {
        reason = std::string(text::trim(text::decode_lossy(result.err)));
    }
    if (code == 0)
        code = 1;
    if (error)
        *error = std::move(reason);
    return code;
}

} // namespace orva::platform
