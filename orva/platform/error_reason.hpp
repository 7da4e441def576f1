#pragma once

#include <string>
#include <system_error>

namespace orva::platform {

// Why a system call failed, in the words a Malay user reads ("kebenaran ditolak"), instead of the
// C library's English; a code without words of its own is given by number.
std::string error_reason(const std::error_code &code);

} // namespace orva::platform
