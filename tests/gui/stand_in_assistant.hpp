#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "orva/core/assistant.hpp"

namespace orva::test {

// An assistant whose replies the test sets: it may take its time, fail, or answer a fixed text.
// Given an engine, it passes every line on to it and only records them, so tests of the whole
// program still see which lines the window sent.
class StandInAssistant : public Assistant {
  public:
    explicit StandInAssistant(std::shared_ptr<Assistant> engine = nullptr) : engine_(std::move(engine)) {}

    Reply handle(std::string_view raw_text) override {
        {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(raw_text);
        }
        inside = true;
        const Leaving leaving{inside};
        if (engine_)
            return engine_->handle(raw_text);
        std::this_thread::sleep_for(delay);
        std::lock_guard lock(mutex_);
        if (failure_)
            throw std::runtime_error(*failure_);
        return {reply_.value_or("balas: " + std::string(raw_text))};
    }

    std::vector<MessageRow> recent_messages(int limit) override {
        if (engine_)
            return engine_->recent_messages(limit);
        return {};
    }

    // Newest first, as the store gives them.
    std::vector<AuditRow> recent_audit(int limit) override {
        if (engine_)
            return engine_->recent_audit(limit);
        std::lock_guard lock(mutex_);
        std::vector<AuditRow> rows(audit_.rbegin(), audit_.rend());
        if (rows.size() > static_cast<std::size_t>(limit))
            rows.resize(static_cast<std::size_t>(limit));
        return rows;
    }

    ActionResult system_status() override { return engine_ ? engine_->system_status() : ActionResult::ok("status"); }
    std::string ai_provider() override { return engine_ ? engine_->ai_provider() : "none"; }
    std::string warm_ai() override { return engine_ ? engine_->warm_ai() : "none"; }
    void subscribe(EngineListener listener) override {
        if (engine_)
            engine_->subscribe(std::move(listener));
    }

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    void set_reply(std::string text) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(text);
        failure_.reset();
    }

    void set_failure(std::string message) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(message);
    }

    // An entry for the audit dialog, as if an action had been recorded.
    void add_audit(AuditRow row) {
        std::lock_guard lock(mutex_);
        row.id = static_cast<std::int64_t>(audit_.size()) + 1;
        audit_.push_back(std::move(row));
    }

    std::chrono::milliseconds delay{0};
    std::atomic<bool> inside{false};

  private:
    struct Leaving {
        std::atomic<bool> &flag;
        ~Leaving() { flag = false; }
    };

    std::shared_ptr<Assistant> engine_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<AuditRow> audit_;
    std::optional<std::string> reply_;
    std::optional<std::string> failure_;
};

} // namespace orva::test
