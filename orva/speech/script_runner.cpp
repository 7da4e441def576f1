#include "orva/speech/script_runner.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "orva/platform/process.hpp"
#include "orva/platform/threads.hpp"

namespace orva {
namespace {

struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    platform::ProcessOutput output;
};

// Surrounding whitespace removed.
std::string trimmed(std::string text) {
    const char *space = " \t\r\n\f\v";
    const auto begin = text.find_first_not_of(space);
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(space);
    return text.substr(begin, end - begin + 1);
}

} // namespace

ScriptOutcome run_script(const std::vector<std::string> &argv, std::chrono::milliseconds limit,
                         const CancelEventPtr &cancel) {
    ScriptOutcome outcome;
    if (cancel && cancel->is_set()) {
        outcome.cancelled = true;
        return outcome;
    }
    auto process = platform::Process::start(argv);
    if (!process)
        throw std::runtime_error(process.detail);
    const int pid = process->pid();
    auto shared = std::make_shared<Shared>();
    // The waiter drains the pipes and enforces the limit; it owns the process, so a cancelled
    // script is reaped by it after the terminate request, never by the caller.
    std::thread([shared, process = std::move(*process), limit]() mutable {
        auto output = process.wait(limit);
        std::lock_guard lock(shared->mutex);
        shared->output = std::move(output);
        shared->finished = true;
        shared->changed.notify_all();
    }).detach();

    CancellableWait wait(shared->mutex, shared->changed, cancel.get());
    wait.wait([&] { return shared->finished; });
    if (!shared->finished) {
        // The waiter has not reported the end, so the group is almost surely still the script's
        // (only the instant between its reaping and its report is open to a reused number).
        platform::terminate_process_group(pid);
        outcome.cancelled = true;
        return outcome;
    }
    outcome.timed_out = shared->output.timed_out;
    outcome.exit_code = shared->output.exit_code;
    outcome.err = std::move(shared->output.err);
    return outcome;
}

void throw_if_failed(const ScriptOutcome &outcome, std::string_view timed_out, std::string_view failed) {
    if (outcome.cancelled)
        return;
    if (outcome.timed_out)
        throw std::runtime_error(std::string(timed_out));
    if (outcome.exit_code != 0) {
        auto message = trimmed(outcome.err);
        throw std::runtime_error(message.empty() ? std::string(failed) : message);
    }
}

} // namespace orva
