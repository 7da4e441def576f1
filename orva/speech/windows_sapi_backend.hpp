#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "orva/speech/speech_backend.hpp"

namespace orva {

// The offline voice: a shipped script speaks the text with the system's own synthesizer
// (Windows SAPI; espeak-ng's Malay voice here) and is ended, with its process group, on cancel.
class WindowsSAPIBackend final : public SpeechBackend {
  public:
    static constexpr const char *NAME = "windows-sapi";

    // `rate` is clamped to -10..10.
    explicit WindowsSAPIBackend(const std::filesystem::path &project_root, long long rate = 0,
                                std::chrono::milliseconds limit = std::chrono::seconds(300));

    std::string name() const override { return NAME; }
    // The script is there (and, here, espeak-ng is installed); looked at on every call.
    bool available() override;
    void speak(const std::string &text, const CancelEventPtr &cancel) override;

    int rate() const { return rate_; }
    const std::filesystem::path &script() const { return script_; }

  private:
    int rate_;
    std::filesystem::path script_;
    std::chrono::milliseconds limit_;
};

} // namespace orva
