/*
 * Converts with localtime_r, which fills the caller's tm, not a shared one.
 */
#include <time.h>

#include "orva/platform/local_time.hpp"

namespace orva::platform::detail {

std::tm local_tm(std::time_t at) {
    std::tm local{};
    localtime_r(&at, &local);
    return local;
}

} // namespace orva::platform::detail
