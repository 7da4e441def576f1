/*
 * Drives the neural voice backend against a voice server on the loopback address and compares what
 * reaches the sandbox's sound device with what the server sent. The fixture points the backend at
 * that server with short timeouts, and speak turns exceptions into strings, so a test can compare
 * outcomes as text. The tests follow a reply along three routes: streamed to the device, played
 * from a cache file, and fetched whole for a player when no device opens. Failures, refusals and
 * cancels are checked both for their message and for the time they take.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "orva/speech/edge_tts_backend.hpp"
#include "orva/speech/voice_protocol.hpp"
#include "tests/integration/speech/voice_environment.hpp"
#include "tests/support/loopback_voice.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva {
namespace {

using namespace std::chrono_literals;
using test::LoopbackVoiceServer;
using Behaviour = LoopbackVoiceServer::Behaviour;
using SteadyClock = std::chrono::steady_clock;

// Two sentences without characters that XML would escape, so the text can be looked for unchanged
// in the request.
const std::string REPLY = "Selamat pagi. Saya sedia membantu anda hari ini.";

struct EdgeVoice : ::testing::Test {
    // One world is shared through get(), while the server and the cache folder are made anew for
    // each test, so request counts and cached files start from nothing.
    test::VoiceWorld &world = test::VoiceWorld::get();
    LoopbackVoiceServer server{test::speech_mp3(REPLY)};
    test::TempDir cache;

    EdgeVoiceOptions options() {
        EdgeVoiceOptions o;
        o.client.url = server.url();
        o.client.connect_timeout = 2s;
        o.client.read_timeout = 2s;
        // Shorter than the two client timeouts, so a server that hangs is reported by the wait for
        // the first audio and not by the connection.
        o.first_audio_timeout = 1s;
        return o;
    }
    EdgeTTSBackend backend(EdgeVoiceOptions o) {
        return EdgeTTSBackend(world.project(), cache.path(), "ms-MY-YasminNeural", "-3%", "+0%", "-10Hz", std::move(o));
    }
    EdgeTTSBackend backend() { return backend(options()); }

    // Speaks and returns the failure message, or "" when speak returned normally.
    static std::string speak(EdgeTTSBackend &voice, const std::string &text, CancelEventPtr cancel = nullptr) {
        try {
            // Without a cancel event from the caller a fresh one is passed, which nobody sets, so
            // the voice gets a real event in both cases.
            voice.speak(text, cancel ? cancel : std::make_shared<CancelEvent>());
            return "";
        } catch (const std::exception &e) {
            return e.what();
        }
    }

    std::vector<std::string> cache_files() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(cache.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

// What the product's decoder makes of `mp3`.
std::vector<std::int16_t> decoded(const std::string &mp3) {
    test::TempDir dir;
    test::write_file(dir / "reply.mp3", mp3);
    auto decoder = open_mp3_file(dir / "reply.mp3");
    std::vector<std::int16_t> samples;
    std::int16_t block[VOICE_FRAMES_PER_PULL];
    // read returns the number of samples it put in the block; zero ends the loop, and a short
    // block adds just its own n samples.
    while (const auto n = decoder->read(block, VOICE_FRAMES_PER_PULL))
        samples.insert(samples.end(), block, block + n);
    return samples;
}

// The decoded audio reaches the device whole: after the silence the device starts with (PortAudio
// fills the ALSA buffer with zeros when it starts), its samples are exactly the decoder's,
// followed only by silence.
void expect_played(std::vector<std::int16_t> played, const std::vector<std::int16_t> &reference) {
    // Index of the first sample that is not zero, or the size of the vector when all of it is
    // silence.
    auto first_sound = [](const std::vector<std::int16_t> &v) {
        return std::find_if(v.begin(), v.end(), [](std::int16_t s) { return s != 0; }) - v.begin();
    };
    // The decoded reply may itself begin with zeros, so its own lead is subtracted: sound at 5000
    // in the recording and at 1200 in the reference leaves 3800 samples of device silence to
    // remove.
    const auto lead = first_sound(played) - first_sound(reference);
    // A failed ASSERT leaves this helper but not the test that called it. Here it also keeps a
    // negative lead away from the erase below.
    ASSERT_GE(lead, 0);
    EXPECT_LE(lead, VOICE_SAMPLE_RATE / 4) << "more start-up silence than the device's buffer";
    played.erase(played.begin(), played.begin() + lead);
    // This form of std::mismatch has no end for the second range, so played must be at least as
    // long as the reference before the two are compared.
    ASSERT_GE(played.size(), reference.size());
    const auto mismatch = std::mismatch(reference.begin(), reference.end(), played.begin());
    EXPECT_TRUE(mismatch.first == reference.end())
        << "first difference at sample " << (mismatch.first - reference.begin()) << " of " << reference.size();
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<long>(reference.size()), played.end(),
                            [](std::int16_t s) { return s == 0; }));
}

TEST_F(EdgeVoice, StreamsTheReplyWithTheServicesHandshakeAndPlaysItWhole) {
    auto voice = backend();
    ASSERT_TRUE(voice.available());
    // No start-up figure exists until a reply has produced sound; the same call is checked again
    // after speaking.
    EXPECT_FALSE(voice.last_startup_ms());
    EXPECT_EQ(speak(voice, REPLY), "");

    expect_played(world.played(), decoded(server.mp3()));
    EXPECT_TRUE(voice.last_startup_ms());
    EXPECT_TRUE(cache_files().empty()) << "streaming never writes the cache";

    const auto connections = server.connections();
    ASSERT_EQ(connections.size(), 1u);
    const auto &c = connections[0];
    EXPECT_THAT(c.target, ::testing::MatchesRegex("/consumer/speech/synthesize/readaloud/edge/v1\\?"
                                                  "TrustedClientToken=6A5AA1D4EAFF4E9FB37E23D68491D6F4&"
                                                  "ConnectionId=[0-9a-f]{32}&Sec-MS-GEC=[0-9A-F]{16}-[0-9A-F]{64}&"
                                                  "Sec-MS-GEC-Version=2-143\\.0\\.3650\\.75"));
    EXPECT_EQ(c.headers.at("origin"), "chrome-extension://jdiccldimpdaibmpdkjnbmckianbfold");
    EXPECT_THAT(c.headers.at("user-agent"), ::testing::HasSubstr("Chrome/143.0.0.0 Safari/537.36 Edg/143.0.0.0"));
    EXPECT_THAT(c.headers.at("cookie"), ::testing::MatchesRegex("muid=[0-9A-F]{32};"));
    EXPECT_EQ(c.headers.at("pragma"), "no-cache");
    EXPECT_EQ(c.headers.count("sec-websocket-protocol"), 0u);
    // One connection carries exactly two messages, the audio settings first and then the text as
    // SSML. The checks below rely on that order.
    ASSERT_EQ(c.messages.size(), 2u);
    EXPECT_THAT(c.messages[0], ::testing::MatchesRegex("X-Timestamp:[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{4} "
                                                       "[0-9:]{8} GMT\\+0000 \\(Coordinated Universal Time\\)\r\n"
                                                       "Content-Type:application/json; charset=utf-8\r\n"
                                                       "Path:speech.config\r\n\r\n\\{.*"
                                                       "audio-24khz-48kbitrate-mono-mp3.*\\}\r\n"));
    EXPECT_THAT(c.messages[1], ::testing::StartsWith("X-RequestId:"));
    // A version 4 UUID in 32 lower-case hex digits, as the service's own clients send.
    EXPECT_THAT(c.messages[1], ::testing::MatchesRegex("X-RequestId:[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}\r\n.*"));
    EXPECT_THAT(c.messages[1], ::testing::HasSubstr("(Coordinated Universal Time)Z\r\nPath:ssml\r\n\r\n"));
    // The short name "ms-MY-YasminNeural" given to the backend has to arrive in the long form,
    // with the locale and the voice name apart, and the prosody values have to arrive as they were
    // given.
    EXPECT_THAT(c.messages[1], ::testing::EndsWith("<voice name='Microsoft Server Speech Text to Speech Voice "
                                                   "(ms-MY, YasminNeural)'><prosody pitch='-10Hz' rate='-3%' "
                                                   "volume='+0%'>" +
                                                   REPLY + "</prosody></voice></speak>"));
}

TEST_F(EdgeVoice, ARefusedHandshakeIsRetriedOnceOnTheServersClock) {
    // The first handshake is refused with a Date header that lies in the past; that date is
    // 1700000000 in Unix seconds, the figure the expected token is made from below.
    server.set({.forbid_first = 1, .date = "Tue, 14 Nov 2023 22:13:20 GMT"});
    auto voice = backend();
    EXPECT_EQ(speak(voice, REPLY), "");
    auto connections = server.connections();
    ASSERT_EQ(connections.size(), 2u);
    // The retry's token is made for the server's time, not ours.
    EXPECT_THAT(connections[1].target, ::testing::HasSubstr("Sec-MS-GEC=" + voice_protocol::gec_token(1700000000)));
    // The two targets must differ: sending the same address again would repeat the token that was
    // just refused.
    EXPECT_NE(connections[0].target, connections[1].target);

    // Two refusals use up the first try and the single retry, so the status reaches the caller as
    // a message.
    server.set({.forbid_first = 2});
    EXPECT_EQ(speak(voice, REPLY), "Servis suara menolak sambungan (HTTP 403).");
}

TEST_F(EdgeVoice, FailuresEndWithinTheirBounds) {
    struct Case {
        const char *what;
        Behaviour behaviour;
        std::string url; // empty: the server's
        std::string message_start;
        // Time allowed for the whole speak call. The hanging cases get 2000 ms because they first
        // sit out the 1 s wait for audio; the others should fail without that wait.
        std::chrono::milliseconds bound;
    };
    const Case cases[] = {
        {"turn.end without audio", Behaviour::NoAudio, "", "Servis suara tamat tanpa audio.", 1500ms},
        {"dropped connection", Behaviour::DropAtConnect, "", "Servis suara gagal", 1500ms},
        {"hung after the handshake", Behaviour::HangAfterHandshake, "", "Tiada audio diterima daripada servis suara.",
         2000ms},
        {"hung before the handshake", Behaviour::HangBeforeHandshake, "", "Tiada audio diterima daripada servis suara.",
         2000ms},
        {"no network", Behaviour::Speak, "ws://127.0.0.1:1", "Servis suara gagal (sambungan)", 1500ms},
        {"not an address", Behaviour::Speak, "http://127.0.0.1:1", "Alamat servis suara tidak sah", 1500ms},
    };
    for (const auto &c : cases) {
        server.set({.behaviour = c.behaviour});
        auto o = options();
        if (!c.url.empty())
            o.client.url = c.url;
        // A new backend for each case, so nothing learnt from one failure can carry over into the
        // next.
        auto voice = backend(o);
        const auto start = SteadyClock::now();
        EXPECT_THAT(speak(voice, REPLY), ::testing::StartsWith(c.message_start)) << c.what;
        EXPECT_LT(SteadyClock::now() - start, c.bound) << c.what;
    }
}

TEST_F(EdgeVoice, AudioBeforeABrokenStreamIsPlayedThenTheFailureReported) {
    server.set({.behaviour = Behaviour::AudioThenDrop});
    auto voice = backend();
    const auto message = speak(voice, REPLY);
    EXPECT_THAT(message, ::testing::StartsWith("Audio stream gagal: ")) << message;
    // The sound already written is checked as well as the message: a stream that breaks halfway
    // must not throw away the audio that came before the break.
    const auto played = world.played();
    const auto reference = test::reference_pcm(server.mp3());
    // About half the reply arrived; at least a third of it was played.
    EXPECT_GT(played.size(), reference.size() / 3);
}

TEST_F(EdgeVoice, CancelStopsTheDeviceAndTheStreamPromptly) {
    // 600 bytes of 48 kbit/s MP3 every 100 ms: the reply streams in at speaking pace.
    server.set({.chunk_bytes = 600, .chunk_interval = 100ms});
    auto voice = backend();
    auto cancel = std::make_shared<CancelEvent>();
    SteadyClock::time_point cancelled_at;
    std::thread canceller([&] {
        // Half a second lets some audio reach the device first; the check that at_return is above
        // zero depends on it.
        std::this_thread::sleep_for(500ms);
        cancelled_at = SteadyClock::now();
        cancel->set();
    });
    const auto message = speak(voice, REPLY, cancel);
    const auto returned = SteadyClock::now();
    // The join comes before cancelled_at is read, since the other thread writes that variable
    // without a lock.
    canceller.join();
    EXPECT_EQ(message, "");
    const auto at_return = world.played().size();
    EXPECT_GT(at_return, 0u);
    // The sound file is measured again after a pause, because a device still running would go on
    // adding samples after speak had returned.
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(world.played().size(), at_return) << "the device kept writing after the cancel";
    // The voice allows 100 ms; the rest is room for a machine busy with other builds. A cancel
    // that waited for the stream would take seconds.
    EXPECT_LT(returned - cancelled_at, 1000ms);

    // Cancelled while waiting for the first audio: returns at once and leaves the start-up figure.
    server.set({.behaviour = Behaviour::HangAfterHandshake});
    auto waiting = backend();
    auto early = std::make_shared<CancelEvent>();
    std::thread early_canceller([&] {
        // The cancel comes at 200 ms, well before the 1 s wait for audio runs out, so an empty
        // message shows that the cancel ended the call and not the timeout.
        std::this_thread::sleep_for(200ms);
        early->set();
    });
    const auto start = SteadyClock::now();
    EXPECT_EQ(speak(waiting, REPLY, early), "");
    EXPECT_LT(SteadyClock::now() - start, 1500ms);
    early_canceller.join();
    EXPECT_FALSE(waiting.last_startup_ms());
}

TEST_F(EdgeVoice, PrefetchedRepliesPlayFromTheCacheWithoutTheService) {
    auto voice = backend();
    const std::string failing = "Teks yang gagal";
    voice.prefetch({REPLY});
    ASSERT_EQ(server.connections().size(), 1u);
    EXPECT_THAT(cache_files(), ::testing::ElementsAre(voice._cache_path(REPLY).filename().string()));
    // The cache holds the server's MP3 byte for byte, not decoded samples.
    EXPECT_EQ(test::read_file(voice._cache_path(REPLY)), server.mp3());

    // Everything cached: no request. A failing text leaves nothing behind, and the next is tried.
    server.set({.behaviour = Behaviour::NoAudio});
    voice.prefetch({REPLY, failing});
    // One request was made by the first prefetch and one by the failing text; the cached reply
    // adds none, which makes two. The server now sends no audio, so the playback below can only
    // come from the file.
    EXPECT_EQ(server.connections().size(), 2u);
    EXPECT_EQ(cache_files().size(), 1u);

    EXPECT_EQ(speak(voice, REPLY), "");
    EXPECT_EQ(server.connections().size(), 2u) << "a cached reply contacts nobody";
    expect_played(world.played(), decoded(server.mp3()));
    EXPECT_TRUE(voice.last_startup_ms());

    // Another voice setting is another file.
    EdgeTTSBackend other(world.project(), cache.path(), "ms-MY-YasminNeural", "+0%", "+0%", "-10Hz", options());
    EXPECT_NE(other._cache_path(REPLY), voice._cache_path(REPLY));
    EXPECT_EQ(voice._cache_path(REPLY).filename().string().size(), 64u + 4u);
}

TEST_F(EdgeVoice, AnUnreadableCacheFileFailsWithoutStreaming) {
    auto voice = backend();
    // The damaged file is placed under the reply's own cache name, so speak finds it there. The
    // decoder's error must come out, with no request made in its place.
    test::write_file(voice._cache_path(REPLY), "bukan mp3");
    EXPECT_THAT(speak(voice, REPLY), ::testing::StartsWith("MP3 decoder"));
    EXPECT_TRUE(server.connections().empty());
}

TEST_F(EdgeVoice, WithoutADeviceTheReplyGoesThroughAFileAndThePlayerScript) {
    auto o = options();
    // An AudioError from the opener is how a machine without sound is imitated; it sends the reply
    // down the file route.
    o.open_device = [](const AudioDeviceSettings &) -> std::unique_ptr<AudioDevice> {
        throw AudioError("Tiada peranti audio");
    };
    auto voice = backend(o);
    ASSERT_EQ(speak(voice, REPLY), "");
    // The player (mpg123) wrote the reply to the sandbox's sound device.
    EXPECT_GT(world.played().size(), test::reference_pcm(server.mp3()).size() / 2);
    // The temporary audio file must be gone once speak has returned, whatever else lies in the
    // shared folder.
    for (const auto &entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("orva-voice-")) << entry.path();
}

// Without a device the whole reply is fetched first; a service that drips a frame every 20 s
// is given up at the route's bound, not held for as long as it drips.
TEST_F(EdgeVoice, TheFileRouteEndsWithinItsBoundAgainstADrippingService) {
    // A temporary folder of its own: other tests' voices come and go in the shared one.
    test::TempDir temporary;
    // std::filesystem::temp_directory_path reads TMPDIR, so the check for an empty folder at the
    // end sees just this test's files.
    test::ScopedEnv env{{"TMPDIR", temporary.path().string()}};
    server.set({.chunk_bytes = 400, .chunk_interval = 20s});
    auto o = options();
    // Longer than the 20 s between frames, so the read timeout cannot be what ends the call. The
    // 1.5 s playback timeout has to do it, and the 3 s limit below shows that it did.
    o.client.read_timeout = 30s;
    o.playback_timeout = 1500ms;
    o.open_device = [](const AudioDeviceSettings &) -> std::unique_ptr<AudioDevice> {
        throw AudioError("Tiada peranti audio");
    };
    auto voice = backend(o);
    const auto start = SteadyClock::now();
    EXPECT_EQ(speak(voice, REPLY), "Servis suara tidak menjawab dalam had masa.");
    EXPECT_LT(SteadyClock::now() - start, 3s);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

} // namespace
} // namespace orva
