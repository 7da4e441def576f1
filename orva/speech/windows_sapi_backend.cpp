#include "orva/speech/windows_sapi_backend.hpp"

#include <algorithm>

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
    throw_if_failed(outcome, "Windows speech melebihi had masa.", "Windows speech failed");
}

} // namespace orva
