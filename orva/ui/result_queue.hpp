#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "orva/core/reply.hpp"

namespace orva {

// What a worker hands back to the window thread. `ai_status` is the provider after a reply;
// `ai_warmed` the start-up check's, which is stale once a reply has reported one.
enum class ResultKind { response, error, ai_status, ai_warmed };

struct ResultEvent {
    ResultKind kind;
    std::string value;
    // For a response: the rest of the engine's reply (the paths to link).
    Reply reply = {};
};

// First in, first out, unbounded; many workers put, the window thread takes without waiting.
class ResultQueue {
  public:
    void put(ResultKind kind, std::string value) {
        std::lock_guard lock(mutex_);
        events_.push_back({kind, std::move(value)});
    }

    void put_reply(Reply reply) {
        std::lock_guard lock(mutex_);
        std::string text = reply.text;
        events_.push_back({ResultKind::response, std::move(text), std::move(reply)});
    }

    std::optional<ResultEvent> take() {
        std::lock_guard lock(mutex_);
        if (events_.empty())
            return std::nullopt;
        auto event = std::move(events_.front());
        events_.pop_front();
        return event;
    }

  private:
    std::mutex mutex_;
    std::deque<ResultEvent> events_;
};

} // namespace orva
