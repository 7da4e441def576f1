/*
 * A flag that is raised once and wakes both threads blocked in wait_until and callbacks registered
 * with on_set. One mutex guards the flag and another the callback list; set() releases the first
 * before taking the second, because on_set takes them in the opposite order. A Subscription
 * removes its callback when destroyed, so the event must outlive it.
 */
#include "orva/speech/cancel_event.hpp"

#include <utility>

namespace orva {

void CancelEvent::set() {
    {
        std::lock_guard lock(mutex_);
        // A repeated set() stops here, so the callbacks are not run again.
        if (set_)
            return;
        set_ = true;
        changed_.notify_all();
    }
    // Callbacks run under this lock, so unsubscribing waits for a running one to return; a
    // callback must not subscribe or unsubscribe here itself.
    std::lock_guard lock(wakers_mutex_);
    for (auto &wake : wakers_)
        wake();
}

bool CancelEvent::is_set() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool CancelEvent::wait_until(Clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [this] { return set_; });
}

CancelEvent::Subscription CancelEvent::on_set(std::function<void()> wake) const {
    Subscription subscription;
    std::lock_guard lock(wakers_mutex_);
    // A set() that has raised the flag but not yet reached the wakers finds none of this one's.
    if (is_set()) {
        // Already set: the callback runs on the caller's thread and the subscription stays empty.
        wake();
        return subscription;
    }
    subscription.event_ = this;
    subscription.entry_ = wakers_.insert(wakers_.end(), std::move(wake));
    return subscription;
}

void CancelEvent::unsubscribe(std::list<std::function<void()>>::iterator entry) const {
    std::lock_guard lock(wakers_mutex_);
    wakers_.erase(entry);
}

CancelEvent::Subscription::Subscription(Subscription &&other) noexcept {
    *this = std::move(other);
}

CancelEvent::Subscription &CancelEvent::Subscription::operator=(Subscription &&other) noexcept {
    if (this != &other) {
        if (event_)
            event_->unsubscribe(entry_);
        // Emptying the source ensures the entry is erased only once.
        event_ = std::exchange(other.event_, nullptr);
        entry_ = other.entry_;
    }
    return *this;
}

CancelEvent::Subscription::~Subscription() {
    if (event_)
        event_->unsubscribe(entry_);
}

} // namespace orva
