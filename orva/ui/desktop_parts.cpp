// Kept apart from the shell so that a program that injects its own status source (the GUI
// tests) does not link the PC actions behind these two.
#include "orva/ui/app.hpp"

namespace orva {

AppParts desktop_parts() {
    AppParts parts;
    parts.system_status = [](ORVACore &core) { return core.actions.system_status(); };
    parts.is_admin = [] { return WindowsActions::is_admin(); };
    return parts;
}

} // namespace orva
