// Any bytes as a reply, with a length limit taken from the first two bytes: the result must be
// valid UTF-8 and no longer than the limit plus the period a cut may add.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orva/speech/clean_for_speech.hpp"
#include "orva/text/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t max_chars = (std::size_t{data[0]} << 8 | data[1]) % 3000;
    const std::string_view reply(reinterpret_cast<const char *>(data + 2), size - 2);
    const auto spoken = orva::clean_for_speech(reply, max_chars);
    if (!orva::text::is_valid_utf8(spoken) || orva::text::length(spoken) > max_chars + 1)
        __builtin_trap();
    return 0;
}
