#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "orva/speech/cancel_event.hpp"

namespace orva {

// The MP3 bytes of one streamed utterance, between the thread that receives them and the
// decoder that reads them on the audio device's thread.
class StreamingAudioSource {
  public:
    using Clock = std::chrono::steady_clock;

    // Empty data is ignored; data after the end is dropped.
    void feed(std::string_view data);
    // Ends the stream, with the producer's failure when there was one (a later finish without
    // one clears it).
    void finish(std::optional<std::string> error = std::nullopt);
    // Waits until there is data or the stream has ended; returns at once, without error, when
    // `cancel` is set. Throws VoiceError on `timeout`, and the producer's failure when the stream
    // ended with one and nothing is left to read.
    void wait_for_data(std::chrono::milliseconds timeout, const CancelEvent *cancel);
    // Up to `size` bytes, waiting as long as needed; 0 at the end. Throws the producer's failure
    // when the data runs out on one.
    std::size_t read(char *out, std::size_t size);
    // The decoder reads forward only.
    bool seek(long, int) { return false; }
    void close() { finish(); }

    std::optional<Clock::time_point> first_data_at() const;
    // The producer's failure, once the stream has ended with one.
    std::optional<std::string> error() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string buffer_;
    std::size_t head_ = 0;
    bool finished_ = false;
    std::optional<std::string> error_;
    std::optional<Clock::time_point> first_data_at_;
};

} // namespace orva
