/*
 * Small steps on top of Sandbox: narrowing PATH, adding scripts, and polling a recorder's log,
 * since a program started without waiting gives no other sign here that it ran.
 */
#include "tests/support/stand_ins.hpp"

#include <algorithm>

#include <thread>

#include "orva/platform/environment.hpp"
#include "tests/support/stand_in_file.hpp"

namespace orva::test {

void only_stand_ins_on_path(const Sandbox &sandbox) {
    platform::set_env("PATH", sandbox.bin().string());
}

void add_script(const Sandbox &sandbox, const std::string &program, const std::string &body) {
    write_script(sandbox.bin() / program, body);
}

std::vector<std::vector<std::string>> wait_recorded(const Sandbox &sandbox, const std::string &program,
                                                    std::size_t count, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // The log is read before the clock is checked, so even a deadline of 0 gets one reading.
        auto calls = sandbox.recorded(program);
        if (calls.size() >= count || std::chrono::steady_clock::now() >= until)
            return calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::vector<std::string>> in_any_order(std::vector<std::vector<std::string>> calls) {
    // Vectors compare argument by argument, so {"a", "z"} comes before {"b"}.
    std::sort(calls.begin(), calls.end());
    return calls;
}

} // namespace orva::test
