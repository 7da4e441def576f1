// Any bytes as a question: the solver must neither crash, nor run long, nor reply in any
// other form than "Jawapannya ialah {value}." with a value of at most 101 digits and a sign.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orva/core/arithmetic.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view question(reinterpret_cast<const char *>(data), size);
    const auto reply = orva::solve_arithmetic(question);
    if (reply) {
        constexpr std::string_view head = "Jawapannya ialah ";
        if (!reply->starts_with(head) || !reply->ends_with(".") || reply->size() > head.size() + 102 + 1)
            __builtin_trap();
    }
    return 0;
}
