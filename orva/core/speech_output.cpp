#include "orva/core/speech_output.hpp"

#include "orva/core/service_addresses.hpp"
#include "orva/speech/speech_service.hpp"

namespace orva {
namespace {

class ServiceOutput final : public SpeechOutput {
  public:
    ServiceOutput(const std::filesystem::path &project_root, const Settings &settings,
                  const std::filesystem::path &data_root, EdgeVoiceOptions voice)
        : service_(project_root, settings, data_root, nullptr, nullptr, std::move(voice)) {}
    void say(const std::string &reply) override { service_.say(reply); }
    void close() override { service_.close(); }
    void stop() override { service_.stop(); }
    bool wait_idle(std::chrono::milliseconds limit) override { return service_.wait_idle(limit); }

  private:
    SpeechService service_;
};

} // namespace

std::shared_ptr<SpeechOutput> start_speech(const std::filesystem::path &project_root, const Settings &settings,
                                           const std::filesystem::path &data_root) {
    EdgeVoiceOptions voice;
    if (auto url = voice_url_from_environment())
        voice.client.url = *url;
    return std::make_shared<ServiceOutput>(project_root, settings, data_root, std::move(voice));
}

} // namespace orva
