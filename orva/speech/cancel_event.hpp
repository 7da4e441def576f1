#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace orva {

// A flag that starts unset, can be set from any thread, tested and waited on with a time limit,
// and is never cleared. One per speech job; setting it is the only way to stop a voice.
class CancelEvent {
  public:
    using Clock = std::chrono::steady_clock;

    void set();
    bool is_set() const;
    // true when the event was set before `deadline`.
    bool wait_until(Clock::time_point deadline) const;
    bool wait_for(Clock::duration limit) const { return wait_until(Clock::now() + limit); }

    // Runs `wake` once when the event is set (at once when it already is), for a waiter that
    // sleeps on a condition of its own. `wake` must be short; it may ask `is_set`, and a waiter
    // may ask `is_set` while holding the lock its `wake` takes. Dropping the returned handle
    // unregisters it, waiting for a `wake` that is running.
    class Subscription {
      public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription();

      private:
        friend class CancelEvent;
        const CancelEvent *event_ = nullptr;
        std::list<std::function<void()>>::iterator entry_;
    };
    [[nodiscard]] Subscription on_set(std::function<void()> wake) const;

  private:
    void unsubscribe(std::list<std::function<void()>>::iterator entry) const;

    // Two locks, so that the flag is never held while wakers run: a waker takes its waiter's
    // lock, and the waiter may test the flag under that same lock.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::mutex wakers_mutex_;
    mutable std::list<std::function<void()>> wakers_;
    bool set_ = false;
};

using CancelEventPtr = std::shared_ptr<CancelEvent>;

} // namespace orva
