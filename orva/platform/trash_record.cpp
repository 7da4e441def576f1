// The freedesktop trash's records, read the same way wherever they are found: on Linux, and
// under Wine, whose Recycle Bin is the host's trash.
#include "orva/platform/trash_record.hpp"

#include <fstream>

namespace orva::platform {
namespace {

int hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string trash_record_path(const std::filesystem::path &record) {
    std::ifstream in(record);
    std::string line;
    while (std::getline(in, line)) {
        if (line.ends_with('\r'))
            line.pop_back();
        if (!line.starts_with("Path="))
            continue;
        std::string out;
        for (std::size_t i = 5; i < line.size(); ++i) {
            if (line[i] == '%' && i + 2 < line.size() && hex(line[i + 1]) >= 0 && hex(line[i + 2]) >= 0) {
                out += static_cast<char>(hex(line[i + 1]) * 16 + hex(line[i + 2]));
                i += 2;
            } else {
                out += line[i];
            }
        }
        return out;
    }
    return {};
}

} // namespace orva::platform
