// Kept apart from the shell so that a program that injects its own status source (the GUI
// tests) does not link the PC actions behind these two.
#include "orva/ui/app.hpp"

namespace orva {

AppParts desktop_parts() {
    AppParts parts;
    // FIXME: take the telemetry source and the access test from the PC actions
    // (core.actions.system_status() and WindowsActions::is_admin()) once they are built.
    return parts;
}

} // namespace orva
