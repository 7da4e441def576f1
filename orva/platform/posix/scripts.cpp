/*
 * Builds paths to helper scripts under a project's scripts folder and the argument lists that run
 * them, without checking that the files exist.
 */
#include "orva/platform/scripts.hpp"

#include "orva/platform/process.hpp"

namespace orva::platform {

std::filesystem::path offline_voice_script(const std::filesystem::path &project_root) {
    return project_root / "scripts" / "speak_espeak";
}

std::filesystem::path audio_player_script(const std::filesystem::path &project_root) {
    return project_root / "scripts" / "play_audio";
}

std::vector<std::string> script_argv(const std::filesystem::path &script, const std::vector<std::string> &arguments) {
    // The script is argv[0] and no interpreter is put in front, so it must be executable itself.
    std::vector<std::string> argv{script.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

bool offline_voice_installed() {
    return find_executable("espeak-ng").has_value();
}

} // namespace orva::platform
