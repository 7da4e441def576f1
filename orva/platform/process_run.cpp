// Start, wait and collect: the same on every system, over Process.
#include "orva/platform/process.hpp"

namespace orva::platform {
namespace {

// Waits only for a child that started; otherwise the start error is kept and exit_code stays -1.
RunResult collect(Valued<Process> process, std::optional<std::chrono::milliseconds> limit) {
    RunResult result;
    if (!process) {
        result.start_error = process.detail;
        return result;
    }
    result.started = true;
    auto output = process->wait(limit);
    result.timed_out = output.timed_out;
    result.exit_code = output.exit_code;
    result.out = std::move(output.out);
    result.err = std::move(output.err);
    return result;
}

} // namespace

// The order of the tests matters. A run that never started still has exit code -1, and one killed
// at its limit may carry a code such as 137 (128 + 9), so both must be told apart before the exit
// code is read as a refusal.
Outcome RunResult::outcome() const {
    if (!started)
        return Outcome::fail(Failure::NotStarted, 127, start_error);
    if (timed_out)
        return Outcome::fail(Failure::TimedOut, 124, err);
    if (exit_code != 0)
        return Outcome::fail(Failure::Refused, exit_code, err);
    return Outcome::success();
}

RunResult run(const std::vector<std::string> &argv, std::optional<std::chrono::milliseconds> limit,
              Process::Options options) {
    return collect(Process::start(argv, options), limit);
}

// Differs from run only in how the child starts.
RunResult run_shell(const ShellCommand &command, std::optional<std::chrono::milliseconds> limit,
                    Process::Options options) {
    return collect(Process::start_shell(command, options), limit);
}

} // namespace orva::platform
