#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orva {

// Fills up to `frames` frames of the voice format and returns how many it filled. Called on the
// device's own thread.
using FramePuller = std::function<std::size_t(std::int16_t *out, std::size_t frames)>;

// The default audio output, playing the voice format through a pull callback.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Starts pulling frames; what the puller does not fill is played as silence.
    virtual void start(FramePuller puller) = 0;
    // Lets what the device holds play out, then stops; a stopped device pulls no more.
    virtual void stop() = 0;
    // Stops at once, dropping what the device holds.
    virtual void abort() = 0;
};

struct AudioDeviceSettings {
    std::chrono::milliseconds buffer{120};
    std::string application_name = "ORVA AI";
};

// Opens the system's default output; throws AudioError when there is none that can play.
using AudioDeviceOpener = std::function<std::unique_ptr<AudioDevice>(const AudioDeviceSettings &)>;
std::unique_ptr<AudioDevice> open_default_output(const AudioDeviceSettings &settings);

} // namespace orva
