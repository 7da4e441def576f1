/*
 * Passes bytes from a producer to a reader through one string: feed appends at the end, read
 * copies from head_ and moves it on, and finish marks the end with an optional error. mutex_
 * guards the state and changed_ wakes the waiting side. An error is thrown to the reader only
 * after the bytes before it have been read.
 */
#include "orva/speech/streaming_audio_source.hpp"

#include <cstring>

#include "orva/speech/voice_client.hpp"

namespace orva {

void StreamingAudioSource::feed(std::string_view data) {
    if (data.empty())
        return;
    std::lock_guard lock(mutex_);
    if (finished_)
        return;
    if (!first_data_at_)
        first_data_at_ = Clock::now();
    if (head_ > 0 && head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    }
    buffer_.append(data);
    changed_.notify_all();
}

void StreamingAudioSource::finish(std::optional<std::string> error) {
    std::lock_guard lock(mutex_);
    error_ = std::move(error);
    finished_ = true;
    changed_.notify_all();
}

void StreamingAudioSource::wait_for_data(std::chrono::milliseconds timeout, const CancelEvent *cancel) {
    const auto deadline = Clock::now() + timeout;
    CancellableWait wait(mutex_, changed_, cancel);
    // A true result with neither data nor an end is taken below as a cancel, so only a timeout
    // throws here.
    if (!wait.wait_until(deadline, [&] { return finished_ || head_ < buffer_.size(); }))
        throw VoiceError("Tiada audio diterima daripada servis suara.");
    if (head_ == buffer_.size() && !finished_)
        return; // cancelled
    if (error_ && head_ == buffer_.size())
        throw VoiceError(*error_);
}

std::size_t StreamingAudioSource::read(char *out, std::size_t size) {
    std::unique_lock lock(mutex_);
    // Has no time limit, so the producer must call finish even when it fails.
    changed_.wait(lock, [this] { return head_ < buffer_.size() || finished_; });
    if (head_ == buffer_.size()) {
        if (error_)
            throw VoiceError(*error_);
        return 0;
    }
    const std::size_t n = std::min(size, buffer_.size() - head_);
    std::memcpy(out, buffer_.data() + head_, n);
    head_ += n;
    // Drops read bytes once they outnumber the unread: with head_ at 70000 of 100000, the last
    // 30000 move to the front; at 70000 of 200000 nothing moves yet.
    if (head_ > 65536 && head_ * 2 > buffer_.size()) {
        buffer_.erase(0, head_);
        head_ = 0;
    }
    return n;
}

std::optional<StreamingAudioSource::Clock::time_point> StreamingAudioSource::first_data_at() const {
    std::lock_guard lock(mutex_);
    return first_data_at_;
}

} // namespace orva

namespace orva {

std::optional<std::string> StreamingAudioSource::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

} // namespace orva
