#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "orva/core/assistant.hpp"

namespace orva::test {

// An assistant whose replies the test sets: it may take its time, fail, or answer a fixed text,
// and it may write its answer in pieces at a set pace, or never finish one until it is stopped.
// A stopped line returns at once with what it wrote, marked " (dihentikan)" as the engine marks
// it. Given an engine, it passes every line on to it and only records them, so tests of the
// whole program still see which lines the window sent.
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
        std::unique_lock lock(mutex_);
        // Like the engine's, a stop counts only while a line runs.
        const Unstop unstop{stop_requested_, inside};
        std::string written;
        const auto stopped = [&] { return Reply{written + " (dihentikan)", ReplyKind::answer, {}, provider}; };
        for (const auto &piece : pieces) {
            if (woken_.wait_for(lock, piece_interval, [this] { return stop_requested_; }))
                return stopped();
            written += piece;
            for (const auto &listener : listeners_)
                listener({EngineEvent::Kind::partial, AnswerSource::cloud, piece});
        }
        if (woken_.wait_for(lock, delay, [this] { return stop_requested_; }))
            return stopped();
        if (never_answer_) {
            woken_.wait(lock, [this] { return stop_requested_; });
            return stopped();
        }
        if (failure_)
            throw std::runtime_error(*failure_);
        if (!reply_ && !pieces.empty())
            return {written, ReplyKind::answer, {}, provider};
        return {reply_.value_or("balas: " + std::string(raw_text)), ReplyKind::answer, {}, provider};
    }

    void stop() override {
        if (engine_)
            return engine_->stop();
        std::lock_guard lock(mutex_);
        ++stops;
        stop_requested_ = inside;
        woken_.notify_all();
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
            return engine_->subscribe(std::move(listener));
        std::lock_guard lock(mutex_);
        listeners_.push_back(std::move(listener));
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

    // Whether the next lines wait for a stop instead of answering; safe while a line runs.
    void set_never_answer(bool wait) {
        std::lock_guard lock(mutex_);
        never_answer_ = wait;
    }

    // An entry for the audit dialog, as if an action had been recorded.
    void add_audit(AuditRow row) {
        std::lock_guard lock(mutex_);
        row.id = static_cast<std::int64_t>(audit_.size()) + 1;
        audit_.push_back(std::move(row));
    }

    // Set before the line is sent: the answer's pieces and their pace, and which model wrote it.
    std::chrono::milliseconds delay{0};
    std::vector<std::string> pieces;
    std::chrono::milliseconds piece_interval{0};
    Provider provider = Provider::none;

    std::atomic<bool> inside{false};
    std::atomic<int> stops{0};

  private:
    struct Leaving {
        std::atomic<bool> &flag;
        ~Leaving() { flag = false; }
    };
    struct Unstop {
        bool &flag;
        std::atomic<bool> &inside;
        ~Unstop() {
            flag = false;
            inside = false;
        }
    };

    std::shared_ptr<Assistant> engine_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<AuditRow> audit_;
    std::optional<std::string> reply_;
    std::optional<std::string> failure_;
    std::vector<EngineListener> listeners_;
    std::condition_variable woken_;
    bool stop_requested_ = false;
    bool never_answer_ = false;
};

} // namespace orva::test
