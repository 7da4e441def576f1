#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <string_view>

namespace orva {

// Raised out of whatever a line waits on (a model's request, a child process) once its stop was
// asked for; the engine turns it into the partial reply marked as stopped.
struct Stopped : std::exception {
    const char *what() const noexcept override { return "stopped by the user"; }
};

// The user's stop of the running line, set from any thread. What the line waits on polls it
// (requests, child processes) and gives up soon after it is set.
class StopSignal {
  public:
    void request() { requested_.store(true, std::memory_order_release); }
    bool requested() const { return requested_.load(std::memory_order_acquire); }
    // Raises Stopped once the stop was asked for.
    void check() const {
        if (requested())
            throw Stopped{};
    }

  private:
    std::atomic<bool> requested_{false};
};

// Receives an answer's text piece by piece, as it arrives; pieces are valid UTF-8.
using TextPieces = std::function<void(std::string_view piece)>;

} // namespace orva
