// A reply spoken while it is written, through the real neural voice path: the loopback voice
// service, the MP3 decoder and PortAudio into the sandbox's sound file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <mutex>
#include <thread>

#include "orva/speech/edge_tts_backend.hpp"
#include "orva/speech/speech_service.hpp"
#include "orva/speech/spoken_reply.hpp"
#include "tests/integration/speech/voice_environment.hpp"
#include "tests/support/loopback_voice.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/timed_device.hpp"

namespace orva {
namespace {

using namespace std::chrono_literals;
using test::LoopbackVoiceServer;
using SteadyClock = std::chrono::steady_clock;

double ms(SteadyClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The text a request asked the voice for.
std::string requested_text(const LoopbackVoiceServer::Connection &c) {
    // The text travels in the second message. A connection that was cut before it was sent counts
    // as having asked for nothing.
    if (c.messages.size() < 2)
        return "";
    const auto &ssml = c.messages[1];
    // The marker is the end of the prosody tag and is 13 characters long, which is the 13 used
    // below. It holds the volume set in service(), so a change there must be made here too, or the
    // text comes back empty.
    const auto start = ssml.find("volume='+0%'>");
    const auto end = ssml.find("</prosody>");
    if (start == std::string::npos || end == std::string::npos)
        return "";
    return ssml.substr(start + 13, end - start - 13);
}

// The real neural voice, noting each text it is asked to speak.
class RecordedVoice final : public SpeechBackend {
  public:
    explicit RecordedVoice(std::shared_ptr<EdgeTTSBackend> voice) : voice_(std::move(voice)) {}
    std::string name() const override { return voice_->name(); }
    bool available() override { return voice_->available(); }
    void speak(const std::string &text, const CancelEventPtr &cancel) override {
        {
            // The lock covers the list alone. Held during the call below, it would block spoken()
            // for as long as the sentence plays.
            std::lock_guard lock(mutex_);
            spoken_.push_back(text);
        }
        voice_->speak(text, cancel);
    }
    // Passed on without being noted, so fetching a sentence ahead does not count as speaking it
    // and said() lists just the texts handed to speak.
    void prepare(const std::string &text, const CancelEventPtr &cancel) override { voice_->prepare(text, cancel); }
    std::vector<std::string> spoken() const {
        std::lock_guard lock(mutex_);
        return spoken_;
    }

  private:
    std::shared_ptr<EdgeTTSBackend> voice_;
    mutable std::mutex mutex_;
    std::vector<std::string> spoken_;
};

struct ReplyVoice : ::testing::Test {
    test::VoiceWorld &world = test::VoiceWorld::get();
    // Every request gets the same short utterance back.
    LoopbackVoiceServer server{test::speech_mp3("Baik")};
    test::TempDir cache;
    // Notes when each device is opened, gets its first and last frame and stops; the timing checks
    // read these times while the speech threads are still at work.
    test::DeviceLog devices;
    std::shared_ptr<RecordedVoice> voice;

    // The neural voice given as the primary, so the service starts no cache-filling of its own.
    std::unique_ptr<SpeechService> service(SpeechSettings settings = {}) {
        EdgeVoiceOptions options;
        options.client.url = server.url();
        options.client.connect_timeout = 2s;
        options.client.read_timeout = 5s;
        // Longer than in the other voice tests' fixture style of quick failure: these tests are
        // about order and timing, so a slow machine should not turn a sentence into an error.
        options.first_audio_timeout = 5s;
        options.open_device = devices.opener();
        auto neural = std::make_shared<EdgeTTSBackend>(world.project(), cache.path(), "ms-MY-OsmanNeural", "-3%", "+0%",
                                                       "-10Hz", options);
        // Replaced on each call, so said() starts empty for every new service, while the server's
        // connections and the device log go on growing through the test.
        voice = std::make_shared<RecordedVoice>(neural);
        return std::make_unique<SpeechService>(world.project(), settings, cache.path(), voice);
    }

    // The texts the voice was asked to speak, from the `from`th on, joined.
    std::string said(std::size_t from = 0) const {
        // Joined with single spaces, so the result can be compared with the whole prepared text
        // however it was cut: "Satu dua." and "Tiga" give "Satu dua. Tiga".
        std::string all;
        const auto spoken = voice->spoken();
        for (auto at = from; at < spoken.size(); ++at)
            all += (all.empty() ? "" : " ") + spoken[at];
        return all;
    }

    // Waits, at most `limit`, until `done` holds.
    template <class Done> static bool eventually(Done done, std::chrono::milliseconds limit = 10s) {
        const auto end = SteadyClock::now() + limit;
        // The condition is tested before the clock, so it is tried at least once even when the
        // limit has already passed.
        while (!done()) {
            if (SteadyClock::now() > end)
                return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Starts a reply and plays it until its first sound reaches the device.
    void start_speaking(SpeechService &speech) {
        // The count of earlier openings is the index of the next one, so sound from a previous
        // reply in the same test is not taken for this one's.
        const auto openings = devices.times().size();
        speech.begin_reply();
        // The last piece stops in the middle of a sentence, so the reply is still unfinished when
        // the caller silences it.
        speech.add_text("Ayat pertama yang agak panjang. Ayat kedua juga. Ayat ketiga di sini. Ayat ");
        ASSERT_TRUE(eventually([&] {
            const auto t = devices.times();
            return t.size() > openings && t[openings].first_frame;
        }));
    }
    // How long the device took to go quiet after `silence` was called, checking that the sound
    // file stops growing.
    double time_to_silence(const std::function<void()> &silence) {
        // Taken before the call, so the time spent inside silence() counts towards the result.
        const auto asked = SteadyClock::now();
        silence();
        // Looks at the newest device, so one must have been opened before; start_speaking sees to
        // that. If the device never stops, the read of stopped below has no value to give.
        EXPECT_TRUE(eventually([&] { return devices.times().back().stopped.has_value(); }, 2s));
        const auto quiet = *devices.times().back().stopped;
        const auto at_stop = world.played().size();
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(world.played().size(), at_stop) << "the device kept writing";
        return ms(quiet - asked);
    }
};

TEST_F(ReplyVoice, TheFirstSentenceIsSpokenBeforeTheReplyIsFinished) {
    auto speech = service();
    speech->begin_reply();
    const std::vector<std::string> pieces = {"Harga emas ",      "naik hari ",     "ini. Ini ", "kerana permintaan ",
                                             "tinggi. Pelabur ", "membeli lebih ", "banyak."};
    // Seven pieces 150 ms apart take about a second. The first sentence is complete in the third
    // piece, which leaves more than half a second to fetch and play it before the reply ends.
    for (const auto &piece : pieces) {
        speech->add_text(piece);
        std::this_thread::sleep_for(150ms);
    }
    const auto finished_at = SteadyClock::now();
    const std::string shown = "Harga emas naik hari ini. Ini kerana permintaan tinggi. Pelabur membeli lebih banyak.";
    speech->finish_reply(shown);
    ASSERT_TRUE(speech->wait_idle(30s));
    EXPECT_EQ(speech->last_backend(), "edge-neural") << speech->last_error();

    const auto connections = server.connections();
    ASSERT_FALSE(connections.empty());
    EXPECT_EQ(requested_text(connections[0]), "Harga emas naik hari ini.");
    // Both the request and the first frame must come before finished_at: an early request alone
    // would not show that anything was heard early.
    EXPECT_LT(*connections[0].requested, finished_at) << "the first sentence waited for the whole reply";
    const auto first_sound = devices.times().front().first_frame;
    ASSERT_TRUE(first_sound);
    EXPECT_LT(*first_sound, finished_at) << "the first sentence was not heard before the reply ended";
    // The pieces spoken one by one must add up to the cleaned whole, with no sentence lost,
    // repeated or cut differently at the seams.
    EXPECT_EQ(said(), clean_for_speech(shown));
}

TEST_F(ReplyVoice, WhatIsSaidInTheEndIsTheFinalTextPrepared) {
    struct Case {
        const char *what;
        std::vector<std::string> pieces;
        std::string shown;
        // A case that gives no cap gets 2200, and the check further down takes a smaller value to
        // mean that the text is expected to be cut.
        long long max_chars = 2200;
    };
    const Case cases[] = {
        {"plain sentences",
         {"Satu dua tiga. ", "Empat lima? ", "Enam tujuh!"},
         "Satu dua tiga. Empat lima? Enam tujuh!"},
        {"markdown and a web address",
         {"**Langkah** ", "pertama:\n1. Lihat ", "https://contoh.my/a ", "dahulu.\n2. Buka `fail`", " itu.\n- Tutup"},
         "**Langkah** pertama:\n1. Lihat https://contoh.my/a dahulu.\n2. Buka `fail` itu.\n- Tutup"},
        {"a sources block after the text",
         {"Kuala Lumpur ialah ", "ibu negara. Ia ", "besar."},
         "Kuala Lumpur ialah ibu negara. Ia besar.\n\nSumber Google:\n- Wikipedia: https://ms.wikipedia.org/wiki/KL"},
        {"a source footer after the text",
         {"Jawapan ringkas. ", "Kedua."},
         "Jawapan ringkas. Kedua.\n\nSumber: Contoh\nhttps://contoh.my/a"},
        {"a final that differs from the pieces",
         {"Satu dua. ", "Tiga empat. ", "Lima enam."},
         "Satu dua. Tiga EMPAT. Lima enam tujuh."},
        {"no pieces at all", {}, "Ini terjemahan. Ia datang sekaligus."},
        {"longer than the cap",
         {"Ayat pertama di sini. ", "Ayat kedua pula. ", "Ayat ketiga yang panjang."},
         "Ayat pertama di sini. Ayat kedua pula. Ayat ketiga yang panjang.",
         40},
    };
    for (const auto &c : cases) {
        auto speech = service({.max_chars = c.max_chars});
        speech->begin_reply();
        for (const auto &piece : c.pieces)
            speech->add_text(piece);
        speech->finish_reply(c.shown);
        ASSERT_TRUE(speech->wait_idle(30s)) << c.what;
        // The expected words come from the function that prepares a whole reply at once, so
        // speaking in pieces is held to the same result as speaking at the end.
        const auto expected = spoken_text(c.shown, static_cast<std::size_t>(c.max_chars));
        // Here the outcome depends on timing. Words already spoken cannot be taken back, so the
        // old second sentence may be heard before the corrected one, and both results are
        // accepted.
        if (std::string(c.what) == "a final that differs from the pieces") {
            // "Tiga empat." may have been said before the final came; what follows is the rest.
            EXPECT_THAT(said(), ::testing::AnyOf(expected, "Satu dua. Tiga empat. Tiga EMPAT. Lima enam tujuh"))
                << c.what;
        } else {
            EXPECT_EQ(said(), expected) << c.what;
        }
        if (c.max_chars < 2200) {
            EXPECT_THAT(said(), ::testing::EndsWith("Selebihnya di skrin.")) << c.what;
        }
    }
}

TEST_F(ReplyVoice, TheNextSentenceIsFetchedWhileTheOneBeforePlays) {
    // About 1.5 s of streaming per sentence: each plays as it arrives.
    server.set({.chunk_bytes = 300, .chunk_interval = 100ms});
    auto speech = service();
    speech->begin_reply();
    speech->add_text("Ayat pertama di sini. Ayat kedua di sini. Ayat ketiga di sini. ");
    speech->finish_reply("Ayat pertama di sini. Ayat kedua di sini. Ayat ketiga di sini.");
    ASSERT_TRUE(speech->wait_idle(60s));
    EXPECT_EQ(speech->last_backend(), "edge-neural") << speech->last_error();
    const auto connections = server.connections();
    const auto played = devices.times();
    // Three sentences make three requests, so audio fetched ahead is used when its turn comes and
    // is not asked for a second time.
    ASSERT_EQ(connections.size(), 3u);
    ASSERT_EQ(played.size(), 3u);
    // Written as i + 1 < size and not i < size - 1, which would wrap round to a huge number if the
    // list were empty.
    for (std::size_t i = 0; i + 1 < played.size(); ++i) {
        ASSERT_TRUE(played[i].stopped && played[i + 1].first_frame);
        // The request for the next sentence must be older than the end of this one. That holds
        // however long the gap printed below turns out to be on a slow machine.
        EXPECT_LT(*connections[i + 1].requested, *played[i].stopped)
            << "sentence " << i + 2 << " was asked for only after sentence " << i + 1 << " had played";
        std::cout << "figure: gap between sentences " << i + 1 << " and " << i + 2
                  << " (last frame to first frame): " << ms(*played[i + 1].first_frame - *played[i].last_frame)
                  << " ms\n";
    }
}

TEST_F(ReplyVoice, StopAndMuteSilenceAtOnceAndLaterRepliesSpeak) {
    server.set({.chunk_bytes = 300, .chunk_interval = 100ms});
    auto speech = service();
    struct Case {
        const char *what;
        // silence is the call being timed; after undoes it where needed, so the next say can be
        // heard.
        std::function<void()> silence, after;
        // The pieces that come after belong to a reply that goes on being spoken.
        bool reply_goes_on = false;
    };
    // All cases run on one service in turn, so each also shows that the one before left it able to
    // speak.
    const Case cases[] = {
        {"stop", [&] { speech->stop(); }, [] {}},
        {"begin of the next reply", [&] { speech->begin_reply(); }, [] {}, true},
        {"mute", [&] { speech->set_muted(true); }, [&] { speech->set_muted(false); }},
    };
    for (const auto &c : cases) {
        start_speaking(*speech);
        // Marks where this case's later texts begin, both for said() and for the check that
        // nothing was added.
        const auto spoken_before = voice->spoken().size();
        const auto took = time_to_silence(c.silence);
        std::cout << "figure: " << c.what << " to silence: " << took << " ms\n";
        // The voice allows 100 ms; the rest is room for a machine busy with other builds.
        EXPECT_LT(took, 1000) << c.what;
        // A fetch ahead begun before the silence may reach the server just after it.
        std::this_thread::sleep_for(200ms);
        // Counted after the pause, so a fetch that was already on its way is not blamed on the
        // pieces sent next.
        const auto requests_before = server.connections().size();
        speech->add_text("Ayat kelima. Ayat ");
        speech->finish_reply("Ayat kelima. Ayat keenam.");
        // begin_reply both silences the old reply and opens a new one, so the pieces above belong
        // to the new one and are spoken. After stop or mute they belong to a reply that has been
        // given up.
        if (c.reply_goes_on) {
            ASSERT_TRUE(speech->wait_idle(30s)) << c.what;
            EXPECT_EQ(said(spoken_before), "Ayat kelima. Ayat keenam") << c.what;
        } else {
            // The stopped reply's later pieces say nothing, and nothing more is asked for.
            ASSERT_TRUE(speech->wait_idle(2s)) << c.what;
            EXPECT_EQ(server.connections().size(), requests_before) << c.what;
            EXPECT_EQ(voice->spoken().size(), spoken_before) << c.what;
        }
        c.after();
        speech->say("Terima kasih kerana menunggu.");
        // The closing full stop is gone because the text is cleaned before it is spoken. The last
        // entry is watched since earlier texts of this test stay in the list.
        ASSERT_TRUE(eventually([&] { return voice->spoken().back() == "Terima kasih kerana menunggu"; })) << c.what;
        ASSERT_TRUE(speech->wait_idle(30s)) << c.what;
        EXPECT_EQ(speech->last_backend(), "edge-neural") << c.what;
    }
}

TEST_F(ReplyVoice, MutedNothingIsSaidAndUnmutingSpeaksEvenWhenSpeechWasOff) {
    // Speech is switched off in the settings and not by muting, so the call to set_muted(false)
    // below has to turn it on as well.
    auto speech = service({.speak = false});
    speech->say("Satu.");
    speech->begin_reply();
    speech->add_text("Dua tiga. Empat lima. ");
    speech->finish_reply("Dua tiga. Empat lima.");
    // Nothing was queued, so the service must be idle well within 2 s; a wait that runs out would
    // mean that some text had been accepted.
    ASSERT_TRUE(speech->wait_idle(2s));
    EXPECT_TRUE(server.connections().empty());

    speech->set_muted(false);
    EXPECT_TRUE(speech->enabled());
    speech->begin_reply();
    speech->add_text("Enam tujuh. Lapan ");
    speech->finish_reply("Enam tujuh. Lapan sembilan.");
    ASSERT_TRUE(speech->wait_idle(30s));
    // Nothing from the time when speech was off may turn up here: "Satu" and the first reply are
    // dropped, not kept for later.
    EXPECT_EQ(said(), "Enam tujuh. Lapan sembilan");

    speech->set_muted(true);
    speech->say("Sepuluh.");
    ASSERT_TRUE(speech->wait_idle(2s));
    // The two sentences of the second reply account for both requests, so the text said after
    // muting again asked for nothing.
    EXPECT_EQ(server.connections().size(), 2u);
}

} // namespace
} // namespace orva
