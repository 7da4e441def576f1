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

// A wait on a condition of the caller's (`changed`, guarded by `mutex`) that a cancel ends too; a
// null event never does. The lock is held from construction to the end of the wait object (or
// `unlock`), and always let go before the subscription ends: ending it waits for a running wake,
// and the wake takes that lock.
class CancellableWait {
  public:
    CancellableWait(std::mutex &mutex, std::condition_variable &changed, const CancelEvent *cancel)
        : cancel_(cancel), changed_(&changed) {
        // Subscribed before locking: an event already set wakes at once, under our lock.
        if (cancel)
            subscription_ = cancel->on_set([&mutex, &changed] {
                std::lock_guard lock(mutex);
                changed.notify_all();
            });
        lock_ = std::unique_lock(mutex);
    }

    bool cancelled() const { return cancel_ && cancel_->is_set(); }

    // Until `done()` holds or the event is set.
    template <class Done> void wait(Done done) {
        changed_->wait(lock_, [&] { return done() || cancelled(); });
    }
    // The same, up to `deadline`; false when the deadline came first.
    template <class TimePoint, class Done> bool wait_until(const TimePoint &deadline, Done done) {
        return changed_->wait_until(lock_, deadline, [&] { return done() || cancelled(); });
    }

    // For work after the wait that must not hold the lock.
    void unlock() { lock_.unlock(); }

  private:
    const CancelEvent *cancel_;
    std::condition_variable *changed_;
    // Declared before the lock, so that it ends after it.
    CancelEvent::Subscription subscription_;
    std::unique_lock<std::mutex> lock_;
};

} // namespace orva
