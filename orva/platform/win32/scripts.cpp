/*
 * Locates the PowerShell scripts under the project root and builds the argument lists that run
 * them.
 */
#include "orva/platform/scripts.hpp"

#include "orva/platform/process.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {

std::filesystem::path offline_voice_script(const std::filesystem::path &project_root) {
    return project_root / L"scripts" / L"speak_sapi.ps1";
}

std::filesystem::path audio_player_script(const std::filesystem::path &project_root) {
    return project_root / L"scripts" / L"play_audio.ps1";
}

std::vector<std::string> script_argv(const std::filesystem::path &script, const std::vector<std::string> &arguments) {
    // -File comes last because PowerShell hands everything after it to the script. Bypass applies
    // to this one process and lets the script run where the execution policy would refuse it.
    std::vector<std::string> argv{powershell_program(), "-NoLogo", "-NoProfile", "-NonInteractive",
                                  "-ExecutionPolicy",   "Bypass",  "-File",      win32::path_utf8(script)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// The speech voices (SAPI) come with Windows; PowerShell is what drives them.
bool offline_voice_installed() {
    return find_executable(powershell_program()).has_value();
}

} // namespace orva::platform
