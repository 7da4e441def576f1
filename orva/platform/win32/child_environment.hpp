#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orva::platform::win32 {

// The child environment as CreateProcessW takes it with CREATE_UNICODE_ENVIRONMENT.
std::wstring child_environment_block(const std::vector<std::pair<std::string, std::string>> &set = {});

// Runs `start` with the withheld variables out of this process's environment, for the shell's
// own ways of starting programs (ShellExecuteExW), which take no environment of their own. The
// environment's readers wait meanwhile, so ORVA never reads the key as missing.
void without_withheld_variables(const std::function<void()> &start);

} // namespace orva::platform::win32
