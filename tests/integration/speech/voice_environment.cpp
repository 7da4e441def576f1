/*
 * Builds, on first use, the one sandbox that the voice tests share, with a file-backed sound
 * device and a project holding two copied scripts, and reads the recorded sound back as samples.
 */
#include "tests/integration/speech/voice_environment.hpp"

#include <cstring>

#include "tests/support/loopback_voice.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva::test {

VoiceWorld &VoiceWorld::get() {
    static VoiceWorld world;
    return world;
}

VoiceWorld::VoiceWorld() {
    write_file_sound_device(sandbox_.home(), sound());
    std::filesystem::create_directories(project() / "scripts");
    for (const char *script : {"speak_espeak", "play_audio"})
        std::filesystem::copy_file(std::filesystem::path(ORVA_SOURCE_DIR) / "scripts" / script,
                                   project() / "scripts" / script);
}

std::vector<std::int16_t> VoiceWorld::played() const {
    std::error_code ec;
    if (!std::filesystem::exists(sound(), ec))
        return {};
    const auto bytes = read_file(sound());
    // Halving rounds down, so an odd last byte is dropped: 7 bytes give 3 samples and 6 bytes
    // copied.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

} // namespace orva::test
