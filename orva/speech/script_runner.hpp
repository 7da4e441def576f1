#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "orva/speech/cancel_event.hpp"

namespace orva {

struct ScriptOutcome {
    bool cancelled = false;
    bool timed_out = false;
    int exit_code = -1;
    std::string err;
};

// Runs a voice's script in its own process group and waits until it ends, `limit` passes (the
// group is killed) or `cancel` is set (the group is asked to terminate and is not waited for).
// Throws std::runtime_error with the system's message when the script cannot start.
ScriptOutcome run_script(const std::vector<std::string> &argv, std::chrono::milliseconds limit,
                         const CancelEventPtr &cancel);

// Surrounding whitespace removed.
std::string trimmed(std::string text);

} // namespace orva
