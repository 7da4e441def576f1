#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orva::platform {

// The shipped scripts of the voices, in the project's scripts folder: PowerShell scripts on
// Windows (speak_sapi.ps1, play_audio.ps1), POSIX shell scripts here (speak_espeak, play_audio).
std::filesystem::path offline_voice_script(const std::filesystem::path &project_root);
std::filesystem::path audio_player_script(const std::filesystem::path &project_root);
// The argument vector that runs a shipped script with `arguments`, each one argument.
std::vector<std::string> script_argv(const std::filesystem::path &script, const std::vector<std::string> &arguments);
// Whether the program behind the offline voice is installed (espeak-ng here; Windows has its own).
bool offline_voice_installed();

} // namespace orva::platform
