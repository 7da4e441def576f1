#pragma once

#include <chrono>
#include <string>
#include <string_view>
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

// A script that ended badly, as the voices report it: std::runtime_error with `timed_out` after
// the limit, else with what the script wrote to standard error, or `failed` when that is empty.
// A script that was cancelled or succeeded throws nothing.
void throw_if_failed(const ScriptOutcome &outcome, std::string_view timed_out, std::string_view failed);

} // namespace orva
