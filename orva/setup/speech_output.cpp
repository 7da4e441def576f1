/*
 * Puts SpeechService behind the SpeechOutput interface, so front ends hold only the interface.
 * start_speech prepares the voice options, and the ServiceOutput it creates builds the service
 * from them, the program's settings and both its folders. After that each call is passed straight
 * on to the service, which lives as long as the ServiceOutput.
 */
#include "orva/setup/speech_output.hpp"

#include "orva/setup/speech_settings.hpp"
#include "orva/speech/speech_service.hpp"

namespace orva {
namespace {

// Also overrides the methods that have defaults in the base; without that, add_text would drop its
// pieces and the reply would be spoken only at finish_reply.
class ServiceOutput final : public SpeechOutput {
  public:
    ServiceOutput(const Program &program, EdgeVoiceOptions voice)
        : service_(program.roots.project, speech_settings(program.settings), program.roots.data, nullptr, nullptr,
                   std::move(voice)) {}
    void say(const std::string &reply) override { service_.say(reply); }
    void close() override { service_.close(); }
    void stop() override { service_.stop(); }
    bool wait_idle(std::chrono::milliseconds limit) override { return service_.wait_idle(limit); }
    void begin_reply() override { service_.begin_reply(); }
    void add_text(std::string_view piece) override { service_.add_text(piece); }
    void finish_reply(const std::string &shown) override { service_.finish_reply(shown); }
    void set_muted(bool muted) override { service_.set_muted(muted); }

  private:
    SpeechService service_;
};

} // namespace

SpeechSettings speech_settings(const Settings &settings) {
    // Designated initializers must follow the order in which SpeechSettings declares its fields.
    return {.speak = settings.speak_responses,
            .voice = settings.tts_voice,
            .rate = settings.tts_rate,
            .pitch = settings.tts_pitch,
            .volume = settings.tts_volume,
            .max_chars = settings.tts_max_chars,
            .sapi_rate = settings.sapi_rate};
}

std::shared_ptr<SpeechOutput> start_speech(const Program &program) {
    EdgeVoiceOptions voice;
    // Without a voice address the URL that EdgeVoiceOptions starts with stays.
    if (program.voice_url)
        voice.client.url = *program.voice_url;
    return std::make_shared<ServiceOutput>(program, std::move(voice));
}

void speak_reply(const std::shared_ptr<SpeechOutput> &speech, const std::string &shown) {
    if (speech)
        speech->say(shown);
}

} // namespace orva
