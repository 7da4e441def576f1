#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "orva/speech/cancel_event.hpp"
#include "orva/speech/clean_for_speech.hpp"
#include "orva/speech/edge_tts_backend.hpp"
#include "orva/speech/speech_backend.hpp"
#include "orva/speech/spoken_reply.hpp"

namespace orva {

// How the program's replies are spoken; the defaults are the program's.
struct SpeechSettings {
    // Off: nothing is spoken.
    bool speak = true;
    // The neural voice and its prosody, as the voice service takes them.
    std::string voice = "ms-MY-OsmanNeural";
    std::string rate = "-3%";
    std::string pitch = "-10Hz";
    std::string volume = "+0%";
    // The longest text spoken, in characters; zero or less speaks nothing. A reply cut to it ends
    // with CUT_NOTE.
    long long max_chars = static_cast<long long>(DEFAULT_SPEECH_MAX_CHARS);
    // The offline voice's rate (it keeps it within its own range).
    long long sapi_rate = 0;
};

// Speaks the replies of the program on a thread of its own, so the window thread never waits
// for a voice. Every `say` stops what is being said and replaces whatever still waits; the
// neural voice is tried first and the offline voice takes over when it cannot speak. Failures
// are kept in last_error and never thrown.
class SpeechService {
  public:
    // A given `primary` or `fallback` replaces the default voice. `voice` carries the neural
    // voice's address and time limits.
    SpeechService(const std::filesystem::path &project_root, const SpeechSettings &settings,
                  const std::optional<std::filesystem::path> &data_root = std::nullopt,
                  std::shared_ptr<SpeechBackend> primary = nullptr, std::shared_ptr<SpeechBackend> fallback = nullptr,
                  EdgeVoiceOptions voice = {});
    // Closes, then waits for the threads; the cancel makes that quick.
    ~SpeechService();
    SpeechService(const SpeechService &) = delete;
    SpeechService &operator=(const SpeechService &) = delete;

    // Both return at once and do no input or output.
    void say(const std::string &text);
    void close();
    // Stops what is being said and drops what waits, the reply being written included; later
    // replies are spoken as usual.
    void stop();

    // A reply spoken while it is being written: `begin_reply` stops what is said, `add_text`
    // queues each sentence of the pieces as soon as no later piece can change it (the next one
    // is fetched while the one before plays), and `finish_reply` takes the final text as shown
    // and queues what of it is still unsaid. In the end exactly what `say(shown)` says has been
    // said, save for sentences the final text no longer has. All return at once.
    void begin_reply();
    void add_text(std::string_view piece);
    void finish_reply(const std::string &shown);
    // Muted, nothing is spoken and what plays stops; unmuted, later replies speak, also when
    // the service was made with speech off.
    void set_muted(bool muted);

    // A job is being spoken or waits in the queue.
    bool speaking() const;
    // Waits until nothing is spoken or waiting, at most `limit`; true when that happened.
    bool wait_idle(std::chrono::milliseconds limit) const;

    std::string last_backend() const;
    std::string last_error() const;

    bool enabled() const { return enabled_.load(); }
    std::size_t max_chars() const { return max_chars_; }
    const std::shared_ptr<SpeechBackend> &primary() const { return primary_; }
    const std::shared_ptr<SpeechBackend> &fallback() const { return fallback_; }
    // Whether the cache-filling thread was started.
    bool prefetch_started() const { return prefetch_worker_.joinable(); }

    void _speak_with_fallback(const std::string &text, const CancelEventPtr &cancel);

  private:
    static constexpr std::size_t WHOLE = static_cast<std::size_t>(-1);
    struct Job {
        std::string text;
        CancelEventPtr cancel; // empty: the end marker
        // The sentence of the reply being written that this is, or WHOLE.
        std::size_t sentence = WHOLE;
        // Its audio is being fetched ahead.
        bool prepared = false;
    };
    enum class Reply { None, Open, Dropped };
    void _run();
    // Both hold the control lock; the first also takes the queue lock.
    void _cancel_all();
    void _queue_whole(std::string prepared);
    // Holds the queue lock: starts fetching the audio of the jobs that come next.
    void _prepare_next();

    std::atomic<bool> enabled_ = true;
    std::size_t max_chars_ = 2200;
    std::shared_ptr<SpeechBackend> primary_;
    std::shared_ptr<SpeechBackend> fallback_;

    mutable std::mutex status_mutex_;
    std::string last_backend_ = "none";
    std::string last_error_;

    mutable std::mutex queue_mutex_;
    mutable std::condition_variable queue_changed_;
    std::deque<Job> jobs_;
    bool speaking_ = false;
    bool closed_ = false;

    std::mutex control_lock_;
    CancelEventPtr active_cancel_ = std::make_shared<CancelEvent>();
    // The reply being written, under the control lock: none begun, open, or dropped by a stop,
    // a mute or a whole reply (its later pieces and its end are then ignored).
    Reply reply_state_ = Reply::None;
    std::optional<ReplyText> reply_;
    // Set by close, so a prefetch waiting on the network gives up.
    CancelEventPtr closing_ = std::make_shared<CancelEvent>();

    std::jthread worker_;
    std::jthread prefetch_worker_;
};

} // namespace orva
