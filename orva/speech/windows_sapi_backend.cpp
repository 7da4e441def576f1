#include "orva/speech/windows_sapi_backend.hpp"

#include <algorithm>
#include <stdexcept>

#include "orva/platform/scripts.hpp"
#include "orva/speech/script_runner.hpp"

namespace orva {

WindowsSAPIBackend::WindowsSAPIBackend(const std::filesystem::path &project_root, long long rate,
                                       std::chrono::milliseconds limit)
    : rate_(static_cast<int>(std::clamp(rate, -10LL, 10LL))), script_(platform::offline_voice_script(project_root)),
      limit_(limit) {}

bool WindowsSAPIBackend::available() {
    std::error_code ec;
    return std::filesystem::is_regular_file(script_, ec) && platform::offline_voice_installed();
}

void WindowsSAPIBackend::speak(const std::string &text, const CancelEventPtr &cancel) {
    const auto outcome =
        run_script(platform::script_argv(script_, {"-Text", text, "-Rate", std::to_string(rate_)}), limit_, cancel);
    if (outcome.cancelled)
        return;
    if (outcome.timed_out)
        throw std::runtime_error("Windows speech melebihi had masa.");
    if (outcome.exit_code != 0) {
        auto message = trimmed(outcome.err);
        throw std::runtime_error(message.empty() ? "Windows speech failed" : message);
    }
}

} // namespace orva
