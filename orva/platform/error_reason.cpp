/*
 * Turns a system error code into a short Malay phrase by scanning a fixed table, with the bare
 * number as the fallback.
 */
#include "orva/platform/error_reason.hpp"

#include <array>
#include <utility>

namespace orva::platform {

std::string error_reason(const std::error_code &code) {
    // The array size has to follow the list: a larger number would leave spare rows whose text is
    // a null pointer.
    static const std::array<std::pair<std::errc, const char *>, 16> WORDS{{
        {std::errc::no_such_file_or_directory, "tidak wujud"},
        {std::errc::permission_denied, "kebenaran ditolak"},
        {std::errc::operation_not_permitted, "kebenaran ditolak"},
        {std::errc::file_exists, "sudah wujud"},
        {std::errc::not_a_directory, "bukan folder"},
        {std::errc::is_a_directory, "ialah folder"},
        {std::errc::directory_not_empty, "folder tidak kosong"},
        {std::errc::no_space_on_device, "ruang cakera penuh"},
        {std::errc::read_only_file_system, "sistem fail baca sahaja"},
        {std::errc::filename_too_long, "nama terlalu panjang"},
        {std::errc::too_many_symbolic_link_levels, "terlalu banyak pautan simbolik"},
        {std::errc::cross_device_link, "berlainan sistem fail"},
        {std::errc::device_or_resource_busy, "sedang digunakan"},
        {std::errc::io_error, "ralat input/output"},
        {std::errc::timed_out, "had masa tamat"},
        {std::errc::not_enough_memory, "memori tidak mencukupi"},
    }};
    for (const auto &[errc, words] : WORDS) {
        // Compares by meaning through the code's category, not by raw number: EACCES from the
        // system category equals permission_denied and gives "kebenaran ditolak".
        if (code == errc)
            return words;
    }
    // A code of value 0 has no row either and reads "ralat sistem 0".
    return "ralat sistem " + std::to_string(code.value());
}

} // namespace orva::platform
