// The default output through PortAudio's callback. PortAudio is set up once per process and
// kept: probing the host's audio costs tens of milliseconds that a reply should not wait for.
#include <portaudio.h>

#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include "orva/platform/threads.hpp"
#include "orva/speech/audio_decoder.hpp"
#include "orva/speech/audio_device.hpp"

namespace orva {
namespace {

// 20 ms a call: the first call asks only for what the first chunk of a stream can fill, so the
// voice starts without waiting for more of it; the device's buffer still holds 120 ms.
constexpr unsigned long FRAMES_PER_CALLBACK = VOICE_SAMPLE_RATE / 50;

PaError initialise_once() {
    static std::once_flag once;
    static PaError result = paNoError;
    std::call_once(once, [] { platform::with_standard_error_silenced([] { result = Pa_Initialize(); }); });
    return result;
}

[[noreturn]] void fail(const char *what, PaError error) {
    throw AudioError(std::string(what) + ": " + Pa_GetErrorText(error));
}

class PortAudioDevice final : public AudioDevice {
  public:
    explicit PortAudioDevice(const AudioDeviceSettings &settings) {
        if (const PaError error = initialise_once(); error != paNoError)
            fail("Peranti audio tidak dapat dimulakan", error);
        PaStreamParameters output{};
        output.device = Pa_GetDefaultOutputDevice();
        if (output.device == paNoDevice)
            throw AudioError("Tiada peranti audio");
        output.channelCount = 1;
        output.sampleFormat = paInt16;
        output.suggestedLatency = std::chrono::duration<double>(settings.buffer).count();
        // PortAudio has no application name for ALSA; the stream is the program's own.
        if (const PaError error = Pa_OpenStream(&stream_, nullptr, &output, VOICE_SAMPLE_RATE, FRAMES_PER_CALLBACK,
                                                paClipOff | paDitherOff, &PortAudioDevice::callback, this);
            error != paNoError)
            fail("Peranti audio tidak dapat dibuka", error);
    }
    ~PortAudioDevice() override {
        abort();
        Pa_CloseStream(stream_);
    }
    PortAudioDevice(const PortAudioDevice &) = delete;
    PortAudioDevice &operator=(const PortAudioDevice &) = delete;

    void start(FramePuller puller) override {
        puller_ = std::move(puller);
        if (const PaError error = Pa_StartStream(stream_); error != paNoError)
            fail("Peranti audio tidak dapat dimulakan", error);
    }
    void stop() override {
        if (Pa_IsStreamStopped(stream_) == 0)
            Pa_StopStream(stream_);
    }
    void abort() override {
        if (Pa_IsStreamStopped(stream_) == 0)
            Pa_AbortStream(stream_);
    }

  private:
    static int callback(const void *, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *,
                        PaStreamCallbackFlags, void *self) {
        auto *out = static_cast<std::int16_t *>(output);
        std::size_t filled = 0;
        try {
            filled = static_cast<PortAudioDevice *>(self)->puller_(out, frames);
        } catch (const std::exception &) {
            filled = 0;
        }
        if (filled < frames)
            std::memset(out + filled, 0, (frames - filled) * sizeof(std::int16_t));
        return paContinue;
    }

    PaStream *stream_ = nullptr;
    FramePuller puller_;
};

} // namespace

std::unique_ptr<AudioDevice> open_default_output(const AudioDeviceSettings &settings) {
    return std::make_unique<PortAudioDevice>(settings);
}

} // namespace orva
