#include "tests/support/stand_ins.hpp"

#include <algorithm>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace orva::test {

void only_stand_ins_on_path(const Sandbox &sandbox) {
    ::setenv("PATH", sandbox.bin().c_str(), 1);
}

void add_script(const Sandbox &sandbox, const std::string &program, const std::string &body) {
    const auto script = sandbox.bin() / program;
    {
        std::ofstream out(script);
        out << "#!/bin/sh\n" << body << "\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::vector<std::vector<std::string>> wait_recorded(const Sandbox &sandbox, const std::string &program,
                                                    std::size_t count, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        auto calls = sandbox.recorded(program);
        if (calls.size() >= count || std::chrono::steady_clock::now() >= until)
            return calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::vector<std::string>> in_any_order(std::vector<std::vector<std::string>> calls) {
    std::sort(calls.begin(), calls.end());
    return calls;
}

} // namespace orva::test
