#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "orva/platform/clock.hpp"
#include "orva/speech/cancel_event.hpp"

namespace orva {

inline constexpr const char *DEFAULT_VOICE_URL = "wss://speech.platform.bing.com:443";

struct VoiceClientOptions {
    // Scheme, host and port: wss://host:port, or ws://host:port for a server on this machine.
    std::string url = DEFAULT_VOICE_URL;
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds read_timeout{60'000};
};

struct VoiceRequest {
    std::string text;
    std::string voice = "ms-MY-OsmanNeural";
    std::string rate = "-3%";
    std::string volume = "+0%";
    std::string pitch = "-10Hz";
};

class VoiceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The client of the online neural voice: one WebSocket connection per request, each carrying
// the voice settings and at most one request's worth of text, the audio coming back as MP3.
class VoiceClient {
  public:
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;

    explicit VoiceClient(VoiceClientOptions options = {}, const platform::Clock &clock = platform::system_clock());

    // Hands the MP3 bytes to `on_audio` as they arrive and returns when all audio is in. Returns
    // early, without error, once `cancel` is set. Throws VoiceError when the service refuses,
    // fails, goes silent past a time limit or `deadline`, or ends a request without audio.
    void stream(const VoiceRequest &request, const std::function<void(std::string_view)> &on_audio,
                const CancelEvent *cancel = nullptr, Deadline deadline = std::nullopt) const;
    // Writes the complete audio to `file`; throws as stream does.
    void save(const VoiceRequest &request, const std::filesystem::path &file, const CancelEvent *cancel = nullptr,
              Deadline deadline = std::nullopt) const;

    const VoiceClientOptions &options() const { return options_; }
    // Whether the address can be used at all.
    bool usable() const;

  private:
    VoiceClientOptions options_;
    const platform::Clock &clock_;
};

} // namespace orva
