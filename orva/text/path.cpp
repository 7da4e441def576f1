#include "orva/text/path.hpp"

namespace orva::text {

std::filesystem::path to_path(std::string_view utf8_text) {
    const std::u8string_view view(reinterpret_cast<const char8_t *>(utf8_text.data()), utf8_text.size());
    return std::filesystem::path(view);
}

std::string utf8(const std::filesystem::path &path) {
    const auto text = path.u8string();
    return std::string(reinterpret_cast<const char *>(text.data()), text.size());
}

} // namespace orva::text
