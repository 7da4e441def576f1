#include <windows.h>

#include "orva/platform/console.hpp"
#include "orva/platform/process.hpp"

namespace orva::platform {
namespace {

// Runs on a thread of its own; returning FALSE lets the default handler end the program.
BOOL WINAPI on_console_stop(DWORD) {
    end_running_children();
    return FALSE;
}

} // namespace

void end_children_when_stopped() {
    SetConsoleCtrlHandler(on_console_stop, TRUE);
}

} // namespace orva::platform
