#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orva/platform/clock.hpp"
#include "orva/speech/audio_decoder.hpp"
#include "orva/speech/audio_device.hpp"
#include "orva/speech/speech_backend.hpp"
#include "orva/speech/voice_client.hpp"

namespace orva {

// The neural voice's address, time limits and audio output. Defaults are the real service and
// the default output device.
struct EdgeVoiceOptions {
    VoiceClientOptions client;
    std::chrono::milliseconds first_audio_timeout{25'000};
    std::chrono::milliseconds playback_timeout{300'000};
    std::chrono::milliseconds player_timeout{300'000};
    // A text being cached is given up after this, so a hung service never holds the prefetch.
    std::chrono::milliseconds prefetch_timeout{60'000};
    AudioDeviceOpener open_device = open_default_output;
};

class StreamingAudioSource;

// The online neural voice: plays a cached reply from disk, or streams the service's MP3 into the
// decoder and the audio device while it still arrives. Without an audio device that opens, the
// whole reply is fetched into a temporary file and played by the shipped player script.
class EdgeTTSBackend final : public SpeechBackend {
  public:
    static constexpr const char *NAME = "edge-neural";

    // Creates the cache folder (by default database/voice_cache under the project root).
    EdgeTTSBackend(const std::filesystem::path &project_root,
                   const std::optional<std::filesystem::path> &cache_root = std::nullopt,
                   std::string voice = "ms-MY-OsmanNeural", std::string rate = "-3%", std::string volume = "+0%",
                   std::string pitch = "-10Hz", EdgeVoiceOptions options = {},
                   const platform::Clock &clock = platform::system_clock());

    std::string name() const override { return NAME; }
    // The address is usable; touches neither the network nor the device.
    bool available() override;
    void speak(const std::string &text, const CancelEventPtr &cancel) override;
    // Streams the audio of the next sentence into memory on a thread of its own while the
    // current one plays; `speak` of the same text and cancel plays from there.
    void prepare(const std::string &text, const CancelEventPtr &cancel) override;
    // Fills the cache for each text not yet cached; never fails. Gives up at once when `stop` is set.
    void prefetch(const std::vector<std::string> &texts, const CancelEvent *stop = nullptr);

    // Milliseconds from the start of the last played reply until its audio was ready.
    std::optional<long long> last_startup_ms() const;

    std::filesystem::path _cache_path(const std::string &text) const;

    const std::string voice, rate, volume, pitch;
    const std::filesystem::path player_script;
    const std::filesystem::path cache_dir;

  private:
    struct Fetch;
    enum class FetchKind { Now, Ahead };
    std::shared_ptr<Fetch> _start_fetch(const std::string &text, const CancelEventPtr &cancel, FetchKind kind) const;
    std::shared_ptr<Fetch> _take_fetch(const std::string &text, const CancelEventPtr &cancel);
    void _speak_cached(const std::filesystem::path &file, const CancelEventPtr &cancel, AudioDevice &device);
    void _speak_streaming(Fetch &fetch, const CancelEventPtr &cancel, AudioDevice &device);
    void _play_decoded(AudioDecoder &decoder, const CancelEventPtr &cancel, AudioDevice &device,
                       const std::function<void()> &on_stop);
    void _speak_via_file(const std::string &text, const CancelEventPtr &cancel);
    void _run_player(const std::filesystem::path &mp3, const CancelEventPtr &cancel);
    VoiceRequest request(const std::string &text) const { return {text, voice, rate, volume, pitch}; }

    EdgeVoiceOptions options_;
    VoiceClient client_;
    std::atomic<long long> last_startup_ms_{-1};
    std::mutex fetches_mutex_;
    std::vector<std::shared_ptr<Fetch>> fetches_;
};

} // namespace orva
