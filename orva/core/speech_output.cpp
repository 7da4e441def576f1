/*
 * Puts the speech service behind the `SpeechOutput` interface. `start_speech` gathers the voice
 * options, and the object it returns turns the program's settings into the service's own and
 * forwards each call to the service it holds.
 */
#include "orva/core/speech_output.hpp"

#include "orva/core/service_addresses.hpp"

namespace orva {
namespace {

// Holds the service by value, so the service lives exactly as long as the last shared pointer to
// this object.
class ServiceOutput final : public SpeechOutput {
  public:
    ServiceOutput(const std::filesystem::path &project_root, const Settings &settings,
                  const std::filesystem::path &data_root, EdgeVoiceOptions voice)
        : service_(project_root, speech_settings(settings), data_root, nullptr, nullptr, std::move(voice)) {}
    void say(const std::string &reply) override { service_.say(reply); }
    void close() override { service_.close(); }
    void stop() override { service_.stop(); }
    bool wait_idle(std::chrono::milliseconds limit) override { return service_.wait_idle(limit); }

  private:
    SpeechService service_;
};

} // namespace

SpeechSettings speech_settings(const Settings &settings) {
    // Designated initialisers must follow the order in which `SpeechSettings` declares its fields;
    // a new one has to go in at its declared place.
    return {.speak = settings.speak_responses,
            .voice = settings.tts_voice,
            .rate = settings.tts_rate,
            .pitch = settings.tts_pitch,
            .volume = settings.tts_volume,
            .max_chars = settings.tts_max_chars,
            .sapi_rate = settings.sapi_rate};
}

std::shared_ptr<SpeechOutput> start_speech(const std::filesystem::path &project_root, const Settings &settings,
                                           const std::filesystem::path &data_root) {
    EdgeVoiceOptions voice;
    // Without an address from the environment, the options keep the one they were built with.
    if (auto url = voice_url_from_environment())
        voice.client.url = *url;
    return std::make_shared<ServiceOutput>(project_root, settings, data_root, std::move(voice));
}

} // namespace orva
