/*
 * Drives SpeechService with two scripted voices, a main one and a fallback, and checks what each
 * was asked to say and how each call ended. A test hands over text with say, or in pieces with
 * begin_reply, add_text and finish_reply; the service's worker passes it to a voice, which records
 * it under a lock. Tests then wait for a start or for wait_idle before reading those records,
 * since the speaking happens on another thread. Stopping, muting, closing and failing voices are
 * covered, and the last test races them all at speed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

#include "orva/platform/threads.hpp"
#include "orva/speech/speech_service.hpp"
#include "orva/speech/windows_sapi_backend.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// A voice that "speaks" for `duration` (or until cancelled) and records what it was given.
class ScriptedVoice final : public SpeechBackend {
  public:
    ScriptedVoice(std::string name, std::chrono::milliseconds duration = 0ms)
        : name_(std::move(name)), duration_(duration) {}

    std::string name() const override { return name_; }
    // Has two ways to say no: returning false, or throwing. The service must survive both and word
    // them differently in its last error.
    bool available() override {
        if (available_error)
            throw std::runtime_error("probe failed");
        return is_available.load();
    }
    // Each call notes its text as started before it waits, and as either finished or cancelled
    // after, never both. Tests rely on this to spin on started() and then act while the voice is
    // still busy.
    void speak(const std::string &text, const CancelEventPtr &cancel) override {
        char buffer[64];
        {
            // The lock is released before the wait below; held any longer, started() and the other
            // getters would block until the voice was done.
            std::lock_guard lock(mutex_);
            started_.push_back(text);
            thread_ = std::string(platform::current_thread_name(buffer));
        }
        // Returns true as soon as the event is set, so a voice scripted for 10 s still ends
        // promptly when cancelled.
        const bool cancelled = cancel->wait_for(duration_);
        if (cancelled)
            std::this_thread::sleep_for(linger);
        std::lock_guard lock(mutex_);
        (cancelled ? cancelled_ : finished_).push_back(text);
        // Thrown after the text is recorded, so a failing voice still lists it under finished(). A
        // cancelled call returns normally even when a failure is scripted.
        if (failure && !cancelled)
            throw std::runtime_error(*failure);
    }

    void prepare(const std::string &text, const CancelEventPtr &) override {
        std::lock_guard lock(mutex_);
        prepared_.push_back(text);
    }

    std::vector<std::string> started() const { return locked(started_); }
    std::vector<std::string> prepared() const { return locked(prepared_); }
    std::vector<std::string> finished() const { return locked(finished_); }
    std::vector<std::string> cancelled() const { return locked(cancelled_); }
    std::string thread() const {
        std::lock_guard lock(mutex_);
        return thread_;
    }

    // This flag is atomic, but the three settings below are plain members read on the speaking
    // thread, so tests set them before they create the service.
    std::atomic<bool> is_available{true};
    bool available_error = false;
    // How long a cancelled speak takes to return.
    std::chrono::milliseconds linger{0};
    std::optional<std::string> failure;

  private:
    // Returns a copy made under the lock, so a test can compare it at leisure while the worker
    // keeps appending.
    std::vector<std::string> locked(const std::vector<std::string> &v) const {
        std::lock_guard lock(mutex_);
        return v;
    }
    std::string name_;
    std::chrono::milliseconds duration_;
    // Guards the four lists and the thread name, which the service's threads write and the test
    // thread reads.
    mutable std::mutex mutex_;
    std::vector<std::string> started_, finished_, cancelled_, prepared_;
    std::string thread_;
};

// The voices are shared pointers, so a test can still read their records after the service is
// destroyed. service() takes whatever they point to when called, so a test that wants another
// voice must replace it first.
struct ServiceFixture : ::testing::Test {
    test::TempDir project;
    std::shared_ptr<ScriptedVoice> neural = std::make_shared<ScriptedVoice>("edge-neural", 30ms);
    std::shared_ptr<ScriptedVoice> offline = std::make_shared<ScriptedVoice>("windows-sapi", 30ms);

    std::unique_ptr<SpeechService> service(const SpeechSettings &settings = {}) {
        return std::make_unique<SpeechService>(project.path(), settings, std::nullopt, neural, offline);
    }
};

TEST_F(ServiceFixture, SpeaksThePreparedReplyOnItsOwnThread) {
    auto speech = service();
    // Asked before the first reply: creating the service must not start the prefetch by itself.
    EXPECT_FALSE(speech->prefetch_started());
    speech->say("Selamat pagi.\n\nSumber: Wikipedia\nhttps://ms.wikipedia.org/wiki/Pagi");
    // The 5 s is just a ceiling for slow machines; the voice needs 30 ms. Without this wait the
    // records below might still be empty.
    ASSERT_TRUE(speech->wait_idle(5s));
    EXPECT_THAT(neural->finished(), ElementsAre("Selamat pagi"));
    EXPECT_EQ(neural->thread(), "orva-speech");
    EXPECT_EQ(speech->last_backend(), "edge-neural");
    EXPECT_EQ(speech->last_error(), "");
}

TEST_F(ServiceFixture, ANewReplyStopsTheCurrentOneAndReplacesTheWaitingOne) {
    // Longer than the test itself takes, so no reply can run to its end and each stop seen below
    // comes from a cancel.
    neural = std::make_shared<ScriptedVoice>("edge-neural", 10s);
    // "Dua" must still be waiting when "Tiga" arrives.
    neural->linger = 300ms;
    auto speech = service();
    speech->say("Satu");
    // Without this wait "Dua" could replace "Satu" before the worker picked it up, and "Satu"
    // would never be started or cancelled.
    while (neural->started().empty())
        std::this_thread::yield();
    speech->say("Dua");
    speech->say("Tiga");
    // A reply that prepares to nothing interrupts nothing.
    speech->say("https://contoh.com");
    EXPECT_TRUE(speech->speaking());
    // The second start must be "Tiga": it took the place of "Dua" while the worker was still held
    // up in the cancelled call.
    while (neural->started().size() < 2)
        std::this_thread::yield();
    EXPECT_THAT(neural->cancelled(), ElementsAre("Satu"));
    EXPECT_THAT(neural->started(), ElementsAre("Satu", "Tiga"));
    EXPECT_TRUE(neural->finished().empty());
    // The cancel also keeps the fallback from speaking the stopped reply.
    EXPECT_TRUE(offline->started().empty());
}

TEST_F(ServiceFixture, FailuresFallBackAndAreRecordedNotThrown) {
    struct Case {
        const char *what;
        bool neural_available, neural_probe_throws, offline_available;
        // An empty optional means that voice speaks without error.
        std::optional<std::string> neural_failure, offline_failure;
        std::string backend, error;
    };
    // In the first row the fallback speaks the reply, so the error ends up empty although the main
    // voice failed. In the last, the main voice's probe throws and the fallback throws while
    // speaking; both messages are joined in the order the voices were tried.
    const Case cases[] = {
        {"neural fails", true, false, true, "Tiada audio diterima daripada servis suara.", std::nullopt, "windows-sapi",
         ""},
        {"neither available", false, false, false, std::nullopt, std::nullopt, "none",
         "edge-neural: tidak tersedia; windows-sapi: tidak tersedia"},
        {"both fail", true, true, true, std::nullopt, "Windows speech failed", "none",
         "edge-neural: probe failed; windows-sapi: Windows speech failed"},
    };
    for (const auto &c : cases) {
        // Fresh voices for each row, because the records and the scripted failures would otherwise
        // carry over from the row before.
        neural = std::make_shared<ScriptedVoice>("edge-neural");
        offline = std::make_shared<ScriptedVoice>("windows-sapi");
        neural->is_available = c.neural_available;
        neural->available_error = c.neural_probe_throws;
        neural->failure = c.neural_failure;
        offline->is_available = c.offline_available;
        offline->failure = c.offline_failure;
        auto speech = service();
        speech->say("Apa khabar");
        ASSERT_TRUE(speech->wait_idle(5s)) << c.what;
        EXPECT_EQ(speech->last_backend(), c.backend) << c.what;
        EXPECT_EQ(speech->last_error(), c.error) << c.what;
        if (c.backend == "windows-sapi") {
            EXPECT_THAT(offline->finished(), ElementsAre("Apa khabar"));
        }
    }
}

TEST_F(ServiceFixture, SettingsTurnSpeechOffAndBadValuesTakeTheirDefaults) {
    // With speech off the reply is dropped at once rather than queued, so speaking() can be
    // checked without waiting.
    auto quiet = service({.speak = false});
    quiet->say("Hai");
    EXPECT_FALSE(quiet->speaking());

    auto odd = service({.sapi_rate = 15});
    EXPECT_EQ(odd->max_chars(), 2200u);
    // The default offline voice clamps its rate.
    SpeechService defaults(project.path(), {.sapi_rate = -20}, project.path() / "data", neural, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<WindowsSAPIBackend>(defaults.fallback())->rate(), -10);
}

TEST_F(ServiceFixture, CloseStopsSpeechAtOnceAndLaterCallsDoNothing) {
    // A full minute of speech, so finishing within the 500 ms checked below is possible only if
    // close cancels the call under way.
    neural = std::make_shared<ScriptedVoice>("edge-neural", 60s);
    auto speech = service();
    speech->say("Satu");
    while (neural->started().empty())
        std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    // Closing twice must be harmless, and the reply after it must never reach the voice. The
    // measured time also covers joining the worker.
    speech->close();
    speech->close();
    speech->say("Dua");
    speech.reset(); // joins the worker
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_THAT(neural->cancelled(), ElementsAre("Satu"));
    EXPECT_THAT(neural->started(), ElementsAre("Satu"));
}

TEST_F(ServiceFixture, AReplyIsSpokenSentenceBySentenceAsItIsWritten) {
    // Long enough for the checks below to run while the first sentence is still playing.
    neural = std::make_shared<ScriptedVoice>("edge-neural", 200ms);
    auto speech = service();
    speech->begin_reply();
    // This piece completes "Satu dua." and the word after it, so the sentence can go out. The next
    // piece does the same for "Tiga empat.", while "Lima" waits for the rest of its sentence.
    speech->add_text("Satu dua. Tiga ");
    speech->add_text("empat. Lima ");
    // The first sentence plays while the reply is still being written, and the next one is
    // fetched meanwhile.
    while (neural->started().empty())
        std::this_thread::yield();
    EXPECT_THAT(neural->started(), ElementsAre("Satu dua."));
    EXPECT_THAT(neural->prepared(), ::testing::Contains("Tiga empat."));
    // The final text repeats both sentences already handed over, so just "Lima enam" is added,
    // without its footer and closing period.
    speech->finish_reply("Satu dua. Tiga empat. Lima enam.\n\nSumber: Contoh\nhttps://contoh.my");
    ASSERT_TRUE(speech->wait_idle(5s));
    EXPECT_THAT(neural->finished(), ElementsAre("Satu dua.", "Tiga empat.", "Lima enam"));
}

TEST_F(ServiceFixture, SentencesTheFinalTextNoLongerHasAreDropped) {
    // Gives finish_reply time to arrive while "Satu." plays and the sentences after it are still
    // waiting.
    neural = std::make_shared<ScriptedVoice>("edge-neural", 300ms);
    auto speech = service();
    speech->begin_reply();
    speech->add_text("Satu. Dua. Tiga. Empat ");
    while (neural->started().empty())
        std::this_thread::yield();
    // Only "Satu." matches what was handed over. "Dua." and "Tiga." are taken out of the queue,
    // and the new remainder is spoken instead.
    speech->finish_reply("Satu. Lain pula.");
    ASSERT_TRUE(speech->wait_idle(5s));
    EXPECT_THAT(neural->finished(), ElementsAre("Satu.", "Lain pula"));
}

TEST_F(ServiceFixture, StopMuteOrAWholeReplyDropTheReplyBeingWritten) {
    struct Case {
        const char *what;
        // Applied while "Satu." is playing; `spoken` then lists every text the voice is given in
        // that row, in order.
        std::function<void(SpeechService &)> act;
        std::vector<std::string> spoken;
    };
    const Case cases[] = {
        {"stop", [](SpeechService &s) { s.stop(); }, {"Satu."}},
        {"mute", [](SpeechService &s) { s.set_muted(true); }, {"Satu."}},
        {"a whole reply", [](SpeechService &s) { s.say("Hai."); }, {"Satu.", "Hai"}},
    };
    for (const auto &c : cases) {
        neural = std::make_shared<ScriptedVoice>("edge-neural", 10s);
        auto speech = service();
        speech->begin_reply();
        speech->add_text("Satu. Dua ");
        while (neural->started().empty())
            std::this_thread::yield();
        c.act(*speech);
        // Pieces keep arriving after the reply was dropped, as they would from a writer still at
        // work. They must not revive it.
        speech->add_text("tiga. Empat ");
        speech->finish_reply("Satu. Dua tiga. Empat lima.");
        // Waits for "Hai" in the last row. In the other two the count is already reached, so the
        // pause below does the checking.
        while (neural->started().size() < c.spoken.size())
            std::this_thread::yield();
        // Long enough for a sentence wrongly queued after a stop to start.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(neural->started(), c.spoken) << c.what;
        EXPECT_THAT(neural->cancelled(), ElementsAre("Satu.")) << c.what;
        // Nothing of the dropped reply is fetched either.
        for (const auto &text : neural->prepared())
            EXPECT_THAT(text, ::testing::AnyOf("Satu.", "Hai")) << c.what;
        // "Hai" would go on for 10 s, longer than the wait below allows, so it is stopped first.
        speech->stop();
        ASSERT_TRUE(speech->wait_idle(5s)) << c.what;
    }
}

TEST_F(ServiceFixture, UnmutingSpeaksEvenWhenSpeechWasOffAtStart) {
    auto speech = service({.speak = false});
    speech->say("Satu");
    EXPECT_FALSE(speech->speaking());
    // Unmuting overrides the setting given at the start. "Satu" was dropped, not held back, so it
    // is not spoken now.
    speech->set_muted(false);
    speech->say("Dua");
    ASSERT_TRUE(speech->wait_idle(5s));
    speech->set_muted(true);
    EXPECT_FALSE(speech->enabled());
    // Muted again, the service must ignore a reply given in pieces just as it ignores a whole one.
    speech->begin_reply();
    speech->add_text("Tiga. Empat ");
    speech->finish_reply("Tiga. Empat.");
    ASSERT_TRUE(speech->wait_idle(5s));
    EXPECT_THAT(neural->started(), ElementsAre("Dua"));
}

// Run under the tsan preset: every say races the worker, and close races both.
TEST_F(ServiceFixture, ManyRapidRepliesInterleavedWithClose) {
    // One voice serves all ten rounds, so the counts compared at the end add up over every
    // service.
    neural = std::make_shared<ScriptedVoice>("edge-neural", 1ms);
    for (int round = 0; round < 10; ++round) {
        auto speech = service();
        std::thread closer([&] {
            // The delay grows from 0 to 1800 microseconds, so close lands at a different point of
            // the loop in each round.
            std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
            speech->close();
        });
        for (int i = 0; i < 1000; ++i) {
            speech->say("Balasan " + std::to_string(i));
            (void)speech->speaking();
            (void)speech->last_backend();
        }
        // The closer uses the service through a reference, so it must end before the service is
        // destroyed. Destroying it joins the worker, so no call is still open when the counts are
        // compared.
        closer.join();
        speech.reset();
    }
    // Every reply the voice was given ended one way or the other.
    EXPECT_EQ(neural->started().size(), neural->finished().size() + neural->cancelled().size());
}

} // namespace
} // namespace orva
