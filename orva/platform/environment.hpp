#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orva::platform {

std::optional<std::string> get_env(const std::string &name);
// As get_env, but a variable whose name differs only in ASCII letter case also counts (the
// exact name wins), the way Windows reads its environment.
std::optional<std::string> get_env_any_case(const std::string &name);
std::filesystem::path home_dir();
// Where the program keeps what it writes: $XDG_DATA_HOME (else ~/.local/share) on Linux,
// %LOCALAPPDATA% on Windows.
std::filesystem::path local_app_data_dir();

// Sets a variable of this process's environment, or removes it when there is no value.
void set_env(const std::string &name, const std::optional<std::string> &value);
// The character between the folders of PATH: ':' on Linux, ';' on Windows.
char path_list_separator();
// The program's arguments in UTF-8 (Windows hands main its arguments in the ANSI code page).
std::vector<std::string> program_arguments(int argc, char **argv);

} // namespace orva::platform

namespace orva::platform {
// The running program's own file.
std::filesystem::path executable_path();
} // namespace orva::platform
