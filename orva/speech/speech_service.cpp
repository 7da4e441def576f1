/*
 * Turns replies into queued jobs and speaks them one after another on a worker thread, trying the
 * primary voice before the fallback. control_lock_ guards the reply being written and the active
 * cancel event, while queue_mutex_ guards jobs_, speaking_ and closed_. Where both are held,
 * control_lock_ is taken first; the other order could deadlock. A queued job keeps the cancel
 * event that was active when it was queued, and a job without one ends the worker.
 */
#include "orva/speech/speech_service.hpp"

#include <algorithm>
#include <utility>

#include "orva/platform/threads.hpp"
#include "orva/speech/clean_for_speech.hpp"
#include "orva/speech/windows_sapi_backend.hpp"

namespace orva {
namespace {

// The fixed social replies that are cached at start, so they later play without the network.
constexpr const char *PREFETCHED_REPLIES[] = {
    "Hai! Saya sedia membantu. Apa yang anda perlukan?",
    "Waalaikumsalam warahmatullahi wabarakatuh.",
    "Saya baik dan sedia membantu. Awak pula macam mana?",
    "Sama-sama. Jika ada apa-apa lagi, terus beritahu saya.",
    "Saya faham awak kecewa. Jawapan saya tadi memang salah faham. Beritahu arahan sekali lagi dan saya akan "
    "jawab secara terus.",
};

} // namespace

SpeechService::SpeechService(const std::filesystem::path &project_root, const SpeechSettings &settings,
                             const std::optional<std::filesystem::path> &data_root,
                             std::shared_ptr<SpeechBackend> primary, std::shared_ptr<SpeechBackend> fallback,
                             EdgeVoiceOptions voice) {
    enabled_ = settings.speak;
    // A negative cap becomes zero, which speaks nothing; cast directly it would wrap to a huge
    // size.
    max_chars_ = settings.max_chars > 0 ? static_cast<std::size_t>(settings.max_chars) : 0;

    std::shared_ptr<EdgeTTSBackend> neural;
    if (primary) {
        primary_ = std::move(primary);
    } else {
        neural = std::make_shared<EdgeTTSBackend>(
            project_root, data_root.value_or(project_root) / "database" / "voice_cache", settings.voice, settings.rate,
            settings.volume, settings.pitch, std::move(voice));
        primary_ = neural;
    }
    fallback_ = fallback ? std::move(fallback) : std::make_shared<WindowsSAPIBackend>(project_root, settings.sapi_rate);

    // Started once both voices are set, because _run uses them without a lock.
    worker_ = std::jthread([this] {
        platform::set_current_thread_name("orva-speech");
        _run();
    });
    if (neural && neural->available()) {
        std::vector<std::string> texts;
        for (const char *reply : PREFETCHED_REPLIES)
            texts.push_back(clean_for_speech(reply, max_chars_));
        prefetch_worker_ = std::jthread([neural, texts = std::move(texts), closing = closing_] {
            platform::set_current_thread_name("orva-voice-prefetch");
            neural->prefetch(texts, closing.get());
        });
    }
}

SpeechService::~SpeechService() {
    // Must come before the joins: _run waits on the queue without looking at a stop token, so an
    // idle worker ends only on the marker that close queues.
    close();
    // The jthreads join here; the cancel has already told both to stop.
}

void SpeechService::say(const std::string &text) {
    if (!enabled_)
        return;
    {
        std::lock_guard lock(queue_mutex_);
        if (closed_)
            return;
    }
    auto prepared = spoken_text(text, max_chars_);
    // Text with nothing to speak returns before the cancel, so what is playing goes on.
    if (prepared.empty())
        return;
    std::lock_guard control(control_lock_);
    // A whole reply replaces the one being written.
    if (reply_state_ == Reply::Open)
        reply_state_ = Reply::Dropped;
    reply_.reset();
    _queue_whole(std::move(prepared));
}

void SpeechService::_queue_whole(std::string prepared) {
    // The old event stops the job being spoken. The new job needs a fresh one, since
    // _speak_with_fallback returns at once on an event that is set.
    active_cancel_->set();
    active_cancel_ = std::make_shared<CancelEvent>();
    std::lock_guard lock(queue_mutex_);
    // close may have run since say looked. Clearing the queue now could remove the end marker and
    // leave the worker waiting forever.
    if (closed_)
        return;
    jobs_.clear();
    jobs_.push_back(Job{std::move(prepared), active_cancel_});
    queue_changed_.notify_all();
}

void SpeechService::stop() {
    std::lock_guard control(control_lock_);
    if (reply_state_ == Reply::Open)
        reply_state_ = Reply::Dropped;
    reply_.reset();
    _cancel_all();
}

void SpeechService::_cancel_all() {
    active_cancel_->set();
    active_cancel_ = std::make_shared<CancelEvent>();
    std::lock_guard lock(queue_mutex_);
    // After close the queue holds the worker's last job, which must stay.
    if (!closed_)
        jobs_.clear();
    queue_changed_.notify_all();
}

void SpeechService::begin_reply() {
    std::lock_guard control(control_lock_);
    _cancel_all();
    reply_.reset();
    // This is what remains when speech is muted or closed: finish_reply would take None for a
    // reply never begun and hand the whole text to say.
    reply_state_ = Reply::Dropped;
    if (!enabled_)
        return;
    {
        std::lock_guard lock(queue_mutex_);
        if (closed_)
            return;
    }
    reply_state_ = Reply::Open;
    reply_.emplace(max_chars_);
}

void SpeechService::add_text(std::string_view piece) {
    std::lock_guard control(control_lock_);
    if (reply_state_ != Reply::Open)
        return;
    auto sentences = reply_->add(piece);
    if (sentences.empty())
        return;
    // given() already includes the new sentences: with 5 given, 2 of them new, these get indices 3
    // and 4, which finish_reply later compares with ending.kept.
    auto index = reply_->given().size() - sentences.size();
    std::lock_guard lock(queue_mutex_);
    if (closed_)
        return;
    for (auto &sentence : sentences)
        jobs_.push_back(Job{std::move(sentence), active_cancel_, index++});
    _prepare_next();
    queue_changed_.notify_all();
}

void SpeechService::finish_reply(const std::string &shown) {
    std::unique_lock control(control_lock_);
    const auto state = std::exchange(reply_state_, Reply::None);
    if (state == Reply::None) {
        // Never begun: the whole reply, as `say` has it.
        control.unlock();
        // say takes control_lock_ itself, so it must have been released by now.
        say(shown);
        return;
    }
    const auto reply = std::exchange(reply_, std::nullopt);
    if (state == Reply::Dropped || !enabled_)
        return;
    auto ending = reply->finish(shown);
    std::lock_guard lock(queue_mutex_);
    if (closed_)
        return;
    // Sentences that the final text no longer has are not said, if they still can be dropped.
    std::erase_if(jobs_, [&ending](const Job &job) {
        // With kept at 2, waiting sentences 2 and 3 go while sentence 1 stays. WHOLE is the
        // largest index and would pass the comparison, so it is excluded by name.
        return job.cancel && job.sentence != WHOLE && job.sentence >= ending.kept;
    });
    if (!ending.rest.empty())
        jobs_.push_back(Job{std::move(ending.rest), active_cancel_});
    _prepare_next();
    queue_changed_.notify_all();
}

void SpeechService::set_muted(bool muted) {
    enabled_ = !muted;
    if (muted)
        stop();
}

void SpeechService::_prepare_next() {
    // Two ahead: a short sentence can end before the fetch of the one after it has begun.
    constexpr std::size_t AHEAD = 2;
    // Looks at the front two jobs only. When _run calls this after its pop, they are the two that
    // follow the one about to be spoken.
    for (std::size_t at = 0; at < std::min(AHEAD, jobs_.size()); ++at) {
        auto &next = jobs_[at];
        if (!next.cancel)
            return;
        if (next.prepared)
            continue;
        next.prepared = true;
        try {
            primary_->prepare(next.text, next.cancel);
        } catch (...) {
            // Not fetched ahead, it is fetched when its turn comes.
        }
    }
}

void SpeechService::close() {
    {
        std::lock_guard lock(queue_mutex_);
        if (closed_)
            return;
        // Set first, under the queue lock: from here on no job joins the queue except the end
        // marker.
        closed_ = true;
    }
    closing_->set();
    {
        // Taken briefly, so the cancel event cannot be swapped under us by a say on another thread.
        std::lock_guard control(control_lock_);
        active_cancel_->set();
        reply_state_ = Reply::Dropped;
        reply_.reset();
    }
    std::lock_guard lock(queue_mutex_);
    // A job without a cancel event makes _run return. Jobs still ahead of it need no clearing, as
    // the worker leaves after the first one it finishes once closed_ is set.
    jobs_.push_back(Job{});
    queue_changed_.notify_all();
}

bool SpeechService::speaking() const {
    std::lock_guard lock(queue_mutex_);
    if (speaking_)
        return true;
    for (const auto &job : jobs_)
        if (job.cancel)
            return true;
    return false;
}

bool SpeechService::wait_idle(std::chrono::milliseconds limit) const {
    std::unique_lock lock(queue_mutex_);
    return queue_changed_.wait_for(lock, limit, [this] {
        if (speaking_)
            return false;
        for (const auto &job : jobs_)
            if (job.cancel)
                return false;
        return true;
    });
}

std::string SpeechService::last_backend() const {
    std::lock_guard lock(status_mutex_);
    return last_backend_;
}

std::string SpeechService::last_error() const {
    std::lock_guard lock(status_mutex_);
    return last_error_;
}

void SpeechService::_run() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(queue_mutex_);
            queue_changed_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
            if (!job.cancel)
                return;
            // Set under the same lock as the pop, so speaking and wait_idle never see the job as
            // neither waiting nor being spoken.
            speaking_ = true;
            _prepare_next();
        }
        _speak_with_fallback(job.text, job.cancel);
        std::lock_guard lock(queue_mutex_);
        speaking_ = false;
        queue_changed_.notify_all();
        if (closed_)
            return;
    }
}

void SpeechService::_speak_with_fallback(const std::string &text, const CancelEventPtr &cancel) {
    std::string errors;
    auto add = [&errors](const std::string &entry) { errors += (errors.empty() ? "" : "; ") + entry; };
    for (const auto *backend : {&primary_, &fallback_}) {
        // Looked at before each voice, so a job cancelled while the first one fails does not start
        // the fallback; the status then keeps its earlier values.
        if (cancel->is_set())
            return;
        const auto name = (*backend)->name();
        try {
            if (!(*backend)->available()) {
                add(name + ": tidak tersedia");
                continue;
            }
            (*backend)->speak(text, cancel);
            // A speak that returns because of a cancel also gets here and counts as this voice
            // having spoken.
            std::lock_guard lock(status_mutex_);
            last_backend_ = name;
            last_error_.clear();
            return;
        } catch (const std::exception &e) {
            add(name + ": " + e.what());
        } catch (...) {
            add(name + ": ralat tidak diketahui");
        }
    }
    // Reached when neither voice could speak; last_error_ then holds both reasons in the order
    // tried, separated by a semicolon.
    std::lock_guard lock(status_mutex_);
    last_backend_ = "none";
    last_error_ = errors;
}

} // namespace orva
