// Start-up and stop of the neural voice's playback, on the real decoder and PortAudio device
// (ALSA's `file` device writing to /dev/null, set up in a temporary HOME).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "orva/speech/edge_tts_backend.hpp"
#include "orva/speech/speech_service.hpp"
#include "orva/speech/windows_sapi_backend.hpp"
#include "tests/support/loopback_voice.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/timed_device.hpp"

namespace {

using namespace orva;
using SteadyClock = std::chrono::steady_clock;

const std::string REPLY = "Sama-sama. Jika ada apa-apa lagi, terus beritahu saya";

// The real default output, noting when the first frame is handed over and when it stopped.
struct Timings {
    std::atomic<SteadyClock::time_point> first_frame{};
    std::atomic<SteadyClock::time_point> stopped{};
    std::function<void()> on_first_frame;
};

class TimedDevice final : public AudioDevice {
  public:
    TimedDevice(std::unique_ptr<AudioDevice> real, Timings &timings) : real_(std::move(real)), timings_(timings) {}
    void start(FramePuller puller) override {
        real_->start([this, puller = std::move(puller), seen = false](std::int16_t *out, std::size_t n) mutable {
            const auto filled = puller(out, n);
            if (filled > 0 && !seen) {
                seen = true;
                timings_.first_frame = SteadyClock::now();
                if (timings_.on_first_frame)
                    timings_.on_first_frame();
            }
            return filled;
        });
    }
    void stop() override {
        real_->stop();
        timings_.stopped = SteadyClock::now();
    }
    void abort() override {
        real_->abort();
        timings_.stopped = SteadyClock::now();
    }

  private:
    std::unique_ptr<AudioDevice> real_;
    Timings &timings_;
};

struct World {
    test::TempDir home;
    test::TempDir cache;
    World() {
        std::ofstream(home / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file "
                                             "\"/dev/null\"\n  format \"raw\"\n}\n";
        ::setenv("HOME", home.path().c_str(), 1);
    }
    EdgeTTSBackend backend(Timings &timings, const std::string &url = "ws://127.0.0.1:1") {
        EdgeVoiceOptions options;
        options.client.url = url;
        options.open_device = [&timings](const AudioDeviceSettings &settings) -> std::unique_ptr<AudioDevice> {
            return std::make_unique<TimedDevice>(open_default_output(settings), timings);
        };
        return EdgeTTSBackend(home.path(), cache.path(), "ms-MY-OsmanNeural", "-3%", "+0%", "-10Hz", options);
    }
};

World &world() {
    static World w;
    return w;
}

void seconds(benchmark::State &state, SteadyClock::duration d) {
    state.SetIterationTime(std::chrono::duration<double>(d).count());
}

// A cached reply: from speak until the first decoded frame is handed to the device.
void BM_CachedReplyToFirstFrame(benchmark::State &state) {
    Timings timings;
    auto voice = world().backend(timings);
    test::write_file(voice._cache_path(REPLY), test::speech_mp3(REPLY));
    for (auto _ : state) {
        auto cancel = std::make_shared<CancelEvent>();
        timings.on_first_frame = [cancel] { cancel->set(); };
        const auto start = SteadyClock::now();
        voice.speak(REPLY, cancel);
        seconds(state, timings.first_frame.load() - start);
    }
}
BENCHMARK(BM_CachedReplyToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A streamed reply: from the server sending the first audio chunk until its first frame reaches
// the device.
void BM_FirstChunkToFirstFrame(benchmark::State &state) {
    test::LoopbackVoiceServer server(test::speech_mp3(REPLY));
    Timings timings;
    auto voice = world().backend(timings, server.url());
    for (auto _ : state) {
        auto cancel = std::make_shared<CancelEvent>();
        timings.on_first_frame = [cancel] { cancel->set(); };
        voice.speak(REPLY + " " + std::to_string(state.iterations()), cancel);
        seconds(state, timings.first_frame.load() - *server.connections().back().first_audio_sent);
    }
}
BENCHMARK(BM_FirstChunkToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// From setting the cancel event during playback (as the first frame is handed over) until the
// device has stopped.
void BM_CancelToDeviceStopped(benchmark::State &state) {
    Timings timings;
    auto voice = world().backend(timings);
    test::write_file(voice._cache_path(REPLY), test::speech_mp3(REPLY));
    for (auto _ : state) {
        auto cancel = std::make_shared<CancelEvent>();
        std::atomic<SteadyClock::time_point> cancelled_at{};
        timings.on_first_frame = [&cancelled_at, cancel] {
            cancelled_at = SteadyClock::now();
            cancel->set();
        };
        voice.speak(REPLY, cancel);
        seconds(state, timings.stopped.load() - cancelled_at.load());
    }
}
BENCHMARK(BM_CancelToDeviceStopped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Runs `speak` and cancels it 300 ms in: the time from the cancel until `speak` returned.
SteadyClock::duration time_to_return_after_cancel(const std::function<void(const CancelEventPtr &)> &speak) {
    auto cancel = std::make_shared<CancelEvent>();
    std::atomic<SteadyClock::time_point> cancelled_at{};
    std::thread canceller([cancel, &cancelled_at] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelled_at = SteadyClock::now();
        cancel->set();
    });
    try {
        speak(cancel);
    } catch (const std::exception &) {
        // A voice that gives up with an error has stopped as well.
    }
    const auto returned = SteadyClock::now();
    canceller.join();
    return returned - cancelled_at.load();
}

// The offline voice through the shipped script, with an espeak-ng that speaks for a minute (the
// real one finishes at once on a device that does not keep time): from the cancel until speak
// has returned with the voice's process group ended.
void BM_CancelOfflineVoiceToSilence(benchmark::State &state) {
    test::TempDir project;
    std::filesystem::create_directories(project / "scripts");
    std::filesystem::copy_file(std::filesystem::path(ORVA_SOURCE_DIR) / "scripts" / "speak_espeak",
                               project / "scripts" / "speak_espeak");
    std::filesystem::create_directories(project / "bin");
    std::ofstream(project / "bin" / "espeak-ng") << "#!/bin/sh\ncat >/dev/null\nexec sleep 60\n";
    std::filesystem::permissions(project / "bin" / "espeak-ng", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", ((project / "bin").string() + ":" + path).c_str(), 1);
    world();
    WindowsSAPIBackend voice(project.path(), 0);
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += REPLY + ". ";
    for (auto _ : state)
        seconds(state, time_to_return_after_cancel([&](const CancelEventPtr &cancel) { voice.speak(text, cancel); }));
    ::setenv("PATH", path.c_str(), 1);
}
BENCHMARK(BM_CancelOfflineVoiceToSilence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The file route (no device) while a slow service drips the reply: from the cancel until speak
// has returned.
void BM_CancelDrippingFetchToReturn(benchmark::State &state) {
    test::LoopbackVoiceServer server(test::speech_mp3(REPLY));
    server.set({.chunk_bytes = 200, .chunk_interval = std::chrono::seconds(20)});
    EdgeVoiceOptions options;
    options.client.url = server.url();
    options.open_device = [](const AudioDeviceSettings &) -> std::unique_ptr<AudioDevice> {
        throw AudioError("no device");
    };
    EdgeTTSBackend voice(world().home.path(), world().cache.path(), "ms-MY-OsmanNeural", "-3%", "+0%", "-10Hz",
                         options);
    for (auto _ : state)
        seconds(state, time_to_return_after_cancel([&](const CancelEventPtr &cancel) {
                    voice.speak(REPLY + " " + std::to_string(state.iterations()), cancel);
                }));
}
BENCHMARK(BM_CancelDrippingFetchToReturn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A reply being written, spoken by the service through the loopback voice and the real device.
struct ReplyBench {
    test::LoopbackVoiceServer server{test::speech_mp3(REPLY)};
    test::DeviceLog devices;
    std::unique_ptr<SpeechService> speech;
    ReplyBench() {
        EdgeVoiceOptions options;
        options.client.url = server.url();
        options.open_device = devices.opener();
        auto neural = std::make_shared<EdgeTTSBackend>(world().home.path(), world().cache.path(), "ms-MY-OsmanNeural",
                                                       "-3%", "+0%", "-10Hz", options);
        speech = std::make_unique<SpeechService>(world().home.path(), SpeechSettings{}, world().cache.path(), neural);
    }
    // Waits for the next opening of the device to hand over its first frame.
    SteadyClock::time_point first_frame_after(std::size_t openings) {
        while (true) {
            const auto times = devices.times();
            if (times.size() > openings && times[openings].first_frame)
                return *times[openings].first_frame;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

// From the piece that ends the first sentence (with the word after it, which makes it final)
// until its first frame reaches the device.
void BM_FirstSentenceToFirstFrame(benchmark::State &state) {
    ReplyBench bench;
    for (auto _ : state) {
        const auto openings = bench.devices.times().size();
        bench.speech->begin_reply();
        bench.speech->add_text("Harga emas naik hari ini");
        const auto start = SteadyClock::now();
        bench.speech->add_text(" nombor " + std::to_string(state.iterations()) + ". Ini ");
        seconds(state, bench.first_frame_after(openings) - start);
        bench.speech->stop();
        bench.speech->wait_idle(std::chrono::seconds(5));
    }
}
BENCHMARK(BM_FirstSentenceToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A reply being spoken: from stop until the device has stopped pulling frames.
void BM_CancelReplyStopToSilence(benchmark::State &state) {
    ReplyBench bench;
    for (auto _ : state) {
        const auto openings = bench.devices.times().size();
        bench.speech->begin_reply();
        bench.speech->add_text("Harga emas naik hari ini nombor " + std::to_string(state.iterations()) +
                               ". Ini kerana permintaan tinggi. Pelabur ");
        bench.first_frame_after(openings);
        const auto start = SteadyClock::now();
        bench.speech->stop();
        bench.speech->wait_idle(std::chrono::seconds(5));
        const auto times = bench.devices.times();
        seconds(state, times[openings].stopped.value_or(SteadyClock::now()) - start);
    }
}
BENCHMARK(BM_CancelReplyStopToSilence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A reply being spoken: from set_muted(true) until the device has stopped pulling frames.
void BM_CancelReplyMuteToSilence(benchmark::State &state) {
    ReplyBench bench;
    for (auto _ : state) {
        const auto openings = bench.devices.times().size();
        bench.speech->set_muted(false);
        bench.speech->begin_reply();
        bench.speech->add_text("Harga emas naik hari ini nombor " + std::to_string(state.iterations()) +
                               ". Ini kerana permintaan tinggi. Pelabur ");
        bench.first_frame_after(openings);
        const auto start = SteadyClock::now();
        bench.speech->set_muted(true);
        bench.speech->wait_idle(std::chrono::seconds(5));
        const auto times = bench.devices.times();
        seconds(state, times[openings].stopped.value_or(SteadyClock::now()) - start);
    }
}
BENCHMARK(BM_CancelReplyMuteToSilence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
