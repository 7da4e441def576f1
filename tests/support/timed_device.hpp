#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "orva/speech/audio_device.hpp"

namespace orva::test {

// What a TimedDevice saw of one opening of the real output.
struct DeviceTimes {
    using Time = std::chrono::steady_clock::time_point;
    Time opened{};
    std::optional<Time> first_frame{}; // the first decoded frame handed to the device
    std::optional<Time> last_frame{};  // the last one so far
    std::optional<Time> stopped{};     // stop or abort returned: nothing more is pulled
};

// Every opening of the real default output, in order, with its times. Shared by the openers it
// makes and the test that reads it.
class DeviceLog {
  public:
    AudioDeviceOpener opener();
    std::vector<DeviceTimes> times() const {
        std::lock_guard lock(mutex_);
        return times_;
    }
    // Runs on the device's thread when the first sound of an opening is handed over.
    std::function<void()> on_first_frame;

  private:
    friend class TimedDevice;
    mutable std::mutex mutex_;
    std::vector<DeviceTimes> times_;
};

// The real output, noting when sound is handed to it and when it stopped.
class TimedDevice final : public AudioDevice {
  public:
    TimedDevice(std::unique_ptr<AudioDevice> real, DeviceLog &log) : real_(std::move(real)), log_(log) {
        std::lock_guard lock(log_.mutex_);
        index_ = log_.times_.size();
        log_.times_.push_back({.opened = std::chrono::steady_clock::now()});
    }
    void start(FramePuller puller) override {
        real_->start([this, puller = std::move(puller)](std::int16_t *out, std::size_t n) {
            const auto filled = puller(out, n);
            bool first = false;
            if (filled > 0) {
                std::lock_guard lock(log_.mutex_);
                auto &t = log_.times_[index_];
                first = !t.first_frame;
                t.last_frame = std::chrono::steady_clock::now();
                if (first)
                    t.first_frame = t.last_frame;
            }
            if (first && log_.on_first_frame)
                log_.on_first_frame();
            return filled;
        });
    }
    void stop() override {
        real_->stop();
        mark_stopped();
    }
    void abort() override {
        real_->abort();
        mark_stopped();
    }

  private:
    void mark_stopped() {
        std::lock_guard lock(log_.mutex_);
        log_.times_[index_].stopped = std::chrono::steady_clock::now();
    }
    std::unique_ptr<AudioDevice> real_;
    DeviceLog &log_;
    std::size_t index_ = 0;
};

inline AudioDeviceOpener DeviceLog::opener() {
    return [this](const AudioDeviceSettings &settings) -> std::unique_ptr<AudioDevice> {
        return std::make_unique<TimedDevice>(open_default_output(settings), *this);
    };
}

} // namespace orva::test
