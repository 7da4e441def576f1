#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "orva/speech/cancel_event.hpp"

namespace orva {
namespace {

using namespace std::chrono_literals;

// The shape every waiter in the voice has: it sleeps on a condition of its own, its waker takes
// the waiter's lock, and the waiter asks the event under that lock once it wakes. A set() that
// lands just as the waiter wakes for another reason must not leave the two waiting on each other.
TEST(CancelEvent, AWaiterMayAskUnderTheLockItsWakerTakes) {
    CancelEvent event;
    std::mutex waiter_lock;
    std::atomic<bool> waker_running = false;
    auto subscription = event.on_set([&] {
        waker_running = true;
        std::lock_guard lock(waiter_lock);
    });

    std::unique_lock held(waiter_lock);
    std::thread setter([&] { event.set(); });
    while (!waker_running)
        std::this_thread::yield();
    // The waker now waits for `waiter_lock`; asking the event must still answer.
    auto answer = std::async(std::launch::async, [&] { return event.is_set(); });
    if (answer.wait_for(5s) != std::future_status::ready) {
        // Both threads are stuck for good: nothing can be joined, so end the program plainly.
        std::fputs("CancelEvent: is_set() waited on a running waker\n", stderr);
        std::_Exit(1);
    }
    EXPECT_TRUE(answer.get());
    held.unlock();
    setter.join();
}

TEST(CancelEvent, WakersRunOnceAndNotAfterTheirHandleIsDropped) {
    CancelEvent event;
    int kept = 0, dropped = 0;
    auto keep = event.on_set([&] { ++kept; });
    {
        auto drop = event.on_set([&] { ++dropped; });
    }
    event.set();
    event.set();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);

    int late = 0;
    auto after = event.on_set([&] { ++late; });
    EXPECT_EQ(late, 1) << "a waker subscribed after the set runs at once";
    EXPECT_TRUE(event.wait_for(0ms));
}

} // namespace
} // namespace orva
