#pragma once

#include <fstream>
#include <string>

namespace orva::test {

// Alive and not a zombie waiting for whoever inherited it. Reads /proc, so Linux only.
inline bool pid_alive(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

} // namespace orva::test
