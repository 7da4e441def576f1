/*
 * Builds an unshare command around `argv` and runs it with private propagation, then once more
 * with propagation unchanged if unshare started but reported that it could not change it; other
 * failures are returned as they are.
 */
#include "tests/support/mount_namespace.hpp"

namespace orva::test {

platform::RunResult run_in_mount_namespace(const std::vector<std::string> &argv, std::chrono::milliseconds limit) {
    const auto with = [&](const char *propagation) {
        std::vector<std::string> command{"unshare", "--mount", "--propagation", propagation};
        command.insert(command.end(), argv.begin(), argv.end());
        return platform::run(command, limit);
    };
    auto result = with("private");
    if (result.started && result.err.find("cannot change root filesystem propagation") != std::string::npos)
        result = with("unchanged");
    return result;
}

} // namespace orva::test
