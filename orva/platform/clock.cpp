/*
 * Reads the machine's real time behind the Clock interface and derives formatted text and seconds
 * from it. The derived methods go through the virtual calls, so a substituted Clock changes their
 * results too, while the free local_time_text is tied to system_clock.
 */
#include "orva/platform/clock.hpp"
#include "orva/platform/local_time.hpp"

namespace orva::platform {
namespace {

class SystemClock final : public Clock {
  public:
    std::chrono::system_clock::time_point wall_now() const override { return std::chrono::system_clock::now(); }
    std::chrono::steady_clock::time_point steady_now() const override { return std::chrono::steady_clock::now(); }
    std::tm local_time(std::chrono::system_clock::time_point at) const override {
        return detail::local_tm(std::chrono::system_clock::to_time_t(at));
    }
};

} // namespace

std::string Clock::local_time_text(const char *format) const {
    const std::tm local = local_time(wall_now());
    char buffer[128];
    // strftime returns 0 when the text and its terminator do not fit in the 128 bytes; the result
    // is then an empty string.
    const auto n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

double Clock::steady_seconds() const {
    return std::chrono::duration<double>(steady_now().time_since_epoch()).count();
}

const Clock &system_clock() {
    static const SystemClock clock;
    return clock;
}

std::string local_time_text(const char *format) {
    return system_clock().local_time_text(format);
}

} // namespace orva::platform
