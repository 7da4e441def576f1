#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace orva {

// The one sample format the voices play: signed 16-bit, one channel, 24000 frames a second.
inline constexpr int VOICE_SAMPLE_RATE = 24000;
inline constexpr std::size_t VOICE_FRAMES_PER_PULL = 2400;

class AudioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Decodes MP3 into the voice format. `read` fills up to `frames` frames and returns how many;
// 0 means the audio has ended. A failure of the decoder or of the data's source is thrown as
// AudioError.
class AudioDecoder {
  public:
    virtual ~AudioDecoder() = default;
    virtual std::size_t read(std::int16_t *out, std::size_t frames) = 0;
};

// Hands over up to `size` bytes of the stream, blocking until there are some; 0 at the end.
// A failure is thrown and reaches the decoder's reader as an error.
using ByteReader = std::function<std::size_t(char *data, std::size_t size)>;

// The decoder reads forward only: it is told the stream cannot seek.
std::unique_ptr<AudioDecoder> open_mp3_stream(ByteReader reader);
std::unique_ptr<AudioDecoder> open_mp3_file(const std::filesystem::path &file);

} // namespace orva
