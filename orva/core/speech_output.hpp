#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "orva/core/settings.hpp"
#include "orva/speech/speech_service.hpp"

namespace orva {

// The speech service as the front ends hold it: every shown reply goes to `say`, `close` on the
// way out. Both return at once.
class SpeechOutput {
  public:
    virtual ~SpeechOutput() = default;
    virtual void say(const std::string &reply) = 0;
    virtual void close() = 0;
    // Stops what is being said now; the service stays open.
    virtual void stop() = 0;
    // Waits for the queued speech to end, at most `limit`; true when it did.
    virtual bool wait_idle(std::chrono::milliseconds limit) = 0;
};

// The voice's part of the program's settings.
SpeechSettings speech_settings(const Settings &settings);

// Starts the speech service with the program's settings; the neural voice's address comes from
// ORVA_VOICE_URL when it is set.
std::shared_ptr<SpeechOutput> start_speech(const std::filesystem::path &project_root, const Settings &settings,
                                           const std::filesystem::path &data_root);

} // namespace orva
