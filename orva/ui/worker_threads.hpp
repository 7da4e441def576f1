#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace orva {

// The window's background threads (one per sent line, one start-up check). Finished threads are
// joined as new ones start; when the window goes, threads that are done are joined and any still
// waiting on the engine are let go, so closing never waits on a slow answer. What a thread uses
// it holds by shared ownership, so letting it go is safe.
class WorkerThreads {
  public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;
    ~WorkerThreads() { release(); }

    template <typename Body> void start(Body body) {
        reap();
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::jthread thread([body = std::move(body), done]() mutable {
            body();
            done->store(true, std::memory_order_release);
        });
        workers_.push_back({std::move(thread), std::move(done)});
    }

    // Joins the finished threads, lets the rest run on alone.
    void release() {
        for (auto &worker : workers_) {
            if (!worker.done->load(std::memory_order_acquire))
                worker.thread.detach();
        }
        workers_.clear(); // joins the finished ones
    }

    std::size_t running() const {
        std::size_t n = 0;
        for (const auto &worker : workers_)
            n += worker.done->load(std::memory_order_acquire) ? 0 : 1;
        return n;
    }

  private:
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void reap() {
        std::erase_if(workers_, [](const Worker &w) { return w.done->load(std::memory_order_acquire); });
    }

    std::vector<Worker> workers_;
};

} // namespace orva
