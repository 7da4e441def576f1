// Kept apart from the shell so that a program that injects its own status source (the GUI
// tests) does not link the PC actions behind these two.
#include "orva/ui/app.hpp"

#include "orva/platform/system_info.hpp"

namespace orva {

AppParts desktop_parts(const ProgramOptions &options) {
    AppParts parts;
    parts.roots = program_roots(options);
    parts.system_status = [](Assistant &core) { return core.system_status(); };
    parts.is_admin = [] { return platform::is_elevated(); };
    return parts;
}

} // namespace orva
