// Enter to first text and Enter to first audio for a cloud answer written at a real service's
// pace (the first words after half a second, then tens of words a second), streamed against
// waiting for the whole reply; and stop to silence in the middle of a spoken answer. The engine,
// the speech service, the decoder and PortAudio are the real ones; the cloud model and the voice
// are loopback servers, and the device is ALSA's `file` output into /dev/null.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include "orva/core/engine.hpp"
#include "orva/speech/edge_tts_backend.hpp"
#include "orva/speech/speech_service.hpp"
#include "tests/support/gemini_fake.hpp"
#include "tests/support/loopback_voice.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/timed_device.hpp"

namespace {

using namespace orva;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

const std::string SHORT_ANSWER = "Kuala Lumpur ialah ibu negara Malaysia. Putrajaya pula pusat pentadbirannya.";

std::string long_answer() {
    std::string text;
    for (int paragraph = 1; paragraph <= 5; ++paragraph)
        text += (paragraph > 1 ? "\n\n" : "") + std::string("Perenggan ") + std::to_string(paragraph) +
                ": Kuala Lumpur ialah ibu negara Malaysia dan bandar terbesarnya. Ia terletak di Lembah Klang, "
                "di pertemuan Sungai Klang dan Sungai Gombak. Bandar ini bermula sebagai pekan perlombongan bijih "
                "timah pada tahun 1857 dan kini pusat kewangan negara.";
    return text;
}

// The service's pace: first piece after 500 ms, then 12 characters every 50 ms (about 40 words
// a second): the long answer takes about 6 s.
constexpr test::Pace PACE{.first = 500ms, .characters = 12, .every = 50ms};

struct World {
    test::TempDir home;
    test::TempDir data;
    test::TempDir cache;
    test::GeminiFake gemini;
    test::LoopbackVoiceServer voice{test::speech_mp3("Sama-sama. Jika ada apa-apa lagi, terus beritahu saya")};
    test::DeviceLog devices;
    std::unique_ptr<ORVACore> core;
    std::unique_ptr<SpeechService> speech;

    World() {
        std::ofstream(home / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file "
                                             "\"/dev/null\"\n  format \"raw\"\n}\n";
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("GEMINI_API_KEY", "bench-key", 1);
        std::filesystem::create_directories(home / "config");
        ServiceAddresses addresses;
        addresses.gemini_endpoint = gemini.origin() + test::GeminiFake::PATH;
        // Nothing listens here: no local model, no lookups.
        addresses.knowledge = {"http://127.0.0.1:9", "http://127.0.0.1:9", "http://127.0.0.1:9", "http://127.0.0.1:9"};
        core = std::make_unique<ORVACore>(home.path(), data.path(), addresses);
        EdgeVoiceOptions options;
        options.client.url = voice.url();
        options.open_device = devices.opener();
        auto neural = std::make_shared<EdgeTTSBackend>(home.path(), cache.path(), "ms-MY-OsmanNeural", "-3%", "+0%",
                                                       "-10Hz", options);
        speech = std::make_unique<SpeechService>(home.path(), SpeechSettings{}, cache.path(), neural);
        core->subscribe([this](const EngineEvent &event) {
            if (event.kind != EngineEvent::Kind::partial)
                return;
            if (!first_text)
                first_text = SteadyClock::now();
            if (streaming_speech) {
                if (!began) {
                    speech->begin_reply();
                    began = true;
                }
                speech->add_text(event.text);
            }
        });
    }

    // What one line showed and played, measured from Enter.
    std::optional<SteadyClock::time_point> first_text;
    bool streaming_speech = false;
    bool began = false;

    SteadyClock::time_point first_frame_after(std::size_t openings) {
        for (const auto deadline = SteadyClock::now() + 30s; SteadyClock::now() < deadline;) {
            const auto times = devices.times();
            if (times.size() > openings && times[openings].first_frame)
                return *times[openings].first_frame;
            std::this_thread::sleep_for(200us);
        }
        return SteadyClock::now();
    }
};

World &world() {
    static World w;
    return w;
}

double ms(SteadyClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One line, streamed (pieces shown and spoken as they come) or whole (shown and spoken once the
// reply is complete, as before streaming).
void enter_to_first(benchmark::State &state, const std::string &answer, bool streamed) {
    auto &w = world();
    w.gemini.reply_text(answer);
    w.gemini.pace(PACE);
    double text_ms = 0, audio_ms = 0;
    for (auto _ : state) {
        w.first_text.reset();
        w.began = false;
        w.streaming_speech = streamed;
        const auto openings = w.devices.times().size();
        const auto enter = SteadyClock::now();
        const auto reply = w.core->handle("apakah ibu negara Malaysia? " + std::to_string(state.iterations()));
        const auto whole_at = SteadyClock::now();
        if (streamed)
            w.speech->finish_reply(reply.text);
        else
            w.speech->say(reply.text);
        const auto frame = w.first_frame_after(openings);
        const auto shown = streamed && w.first_text ? *w.first_text : whole_at;
        text_ms += ms(shown - enter);
        audio_ms += ms(frame - enter);
        state.SetIterationTime(std::chrono::duration<double>(shown - enter).count());
        w.speech->stop();
        w.speech->wait_idle(5s);
    }
    state.counters["first_text_ms"] = text_ms / static_cast<double>(state.iterations());
    state.counters["first_audio_ms"] = audio_ms / static_cast<double>(state.iterations());
}

void BM_ShortAnswerStreamed(benchmark::State &state) {
    enter_to_first(state, SHORT_ANSWER, true);
}
void BM_ShortAnswerWhole(benchmark::State &state) {
    enter_to_first(state, SHORT_ANSWER, false);
}
void BM_LongAnswerStreamed(benchmark::State &state) {
    enter_to_first(state, long_answer(), true);
}
void BM_LongAnswerWhole(benchmark::State &state) {
    enter_to_first(state, long_answer(), false);
}
BENCHMARK(BM_ShortAnswerStreamed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShortAnswerWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LongAnswerStreamed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LongAnswerWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Two seconds into a long answer being shown and spoken, the user stops as a sentence starts to
// play: until the device stops pulling frames (silence) and until the line has returned (input
// taken again).
void BM_StopToSilence(benchmark::State &state) {
    auto &w = world();
    w.gemini.reply_text(long_answer());
    w.gemini.pace(PACE);
    double line_ms = 0;
    for (auto _ : state) {
        w.first_text.reset();
        w.began = false;
        w.streaming_speech = true;
        const auto openings = w.devices.times().size();
        auto line = std::async(std::launch::async, [&w, n = state.iterations()] {
            return w.core->handle("apakah ibu negara Malaysia? " + std::to_string(n));
        });
        w.first_frame_after(openings);
        std::this_thread::sleep_for(2s);
        // The next sentence to start playing is cut as soon as it does.
        const auto playing = w.devices.times().size();
        w.first_frame_after(playing);
        const auto stop = SteadyClock::now();
        w.core->stop();
        w.speech->stop();
        line.wait();
        line_ms += ms(SteadyClock::now() - stop);
        w.speech->wait_idle(5s);
        const auto times = w.devices.times();
        const auto silent = times.size() > playing && times[playing].stopped ? *times[playing].stopped : stop;
        state.SetIterationTime(std::chrono::duration<double>(silent - stop).count());
    }
    state.counters["stop_to_line_back_ms"] = line_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StopToSilence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
