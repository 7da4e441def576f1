#include "orva/speech/edge_tts_backend.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "orva/platform/files.hpp"
#include "orva/platform/scripts.hpp"
#include "orva/platform/threads.hpp"
#include "orva/speech/script_runner.hpp"
#include "orva/speech/streaming_audio_source.hpp"
#include "orva/speech/voice_protocol.hpp"
#include "orva/text/path.hpp"

namespace orva {
namespace {

using Clock = std::chrono::steady_clock;

long long ms_since(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
}

void remove_quietly(const std::filesystem::path &file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

// What the device's thread reports to the waiting speaker.
struct Playback {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    std::optional<std::string> error;
};

// The sentence about to be spoken and the two after it; more would only open connections whose
// audio waits for long.
constexpr std::size_t MAX_FETCHES_AHEAD = 3;

} // namespace

// One utterance's audio on its way from the service into memory.
struct EdgeTTSBackend::Fetch {
    std::string text;
    CancelEventPtr owner;
    std::shared_ptr<StreamingAudioSource> source = std::make_shared<StreamingAudioSource>();
    // Stops the producer: set by the owner's cancel, or when the audio is no longer wanted.
    std::shared_ptr<CancelEvent> stop = std::make_shared<CancelEvent>();
    std::shared_ptr<CancelEvent> producer_done = std::make_shared<CancelEvent>();
    CancelEvent::Subscription forward;

    void abandon() {
        source->close();
        stop->set();
    }
};

EdgeTTSBackend::EdgeTTSBackend(const std::filesystem::path &project_root,
                               const std::optional<std::filesystem::path> &cache_root, std::string voice_,
                               std::string rate_, std::string volume_, std::string pitch_, EdgeVoiceOptions options,
                               const platform::Clock &clock)
    : voice(std::move(voice_)), rate(std::move(rate_)), volume(std::move(volume_)), pitch(std::move(pitch_)),
      player_script(platform::audio_player_script(project_root)),
      cache_dir(cache_root.value_or(project_root / "database" / "voice_cache")), options_(std::move(options)),
      client_(options_.client, clock) {
    // Without a cache (a file in its place, no permission) the voice still speaks: it only
    // streams every reply, and the prefetch saves nothing.
    std::error_code ec;
    std::filesystem::create_directories(cache_dir, ec);
}

bool EdgeTTSBackend::available() {
    return client_.usable();
}

std::optional<long long> EdgeTTSBackend::last_startup_ms() const {
    const auto value = last_startup_ms_.load();
    return value < 0 ? std::nullopt : std::optional(value);
}

std::filesystem::path EdgeTTSBackend::_cache_path(const std::string &text) const {
    std::string key;
    for (const auto *part : {&voice, &rate, &volume, &pitch}) {
        key += *part;
        key += '\0';
    }
    key += text;
    return cache_dir / text::to_path(voice_protocol::sha256_hex(key) + ".mp3");
}

void EdgeTTSBackend::speak(const std::string &text, const CancelEventPtr &cancel) {
    auto fetch = _take_fetch(text, cancel);
    std::unique_ptr<AudioDevice> device;
    try {
        device = options_.open_device(AudioDeviceSettings{});
    } catch (const AudioError &) {
        // No device that plays: the slower route through a file and the player script.
        if (fetch)
            fetch->abandon();
        if (cancel && cancel->is_set())
            return;
        _speak_via_file(text, cancel);
        return;
    }
    const auto cached = _cache_path(text);
    std::error_code ec;
    if (std::filesystem::is_regular_file(cached, ec)) {
        if (fetch)
            fetch->abandon();
        _speak_cached(cached, cancel, *device);
        return;
    }
    if (!fetch)
        fetch = _start_fetch(text, cancel, FetchKind::Now);
    _speak_streaming(*fetch, cancel, *device);
}

void EdgeTTSBackend::prepare(const std::string &text, const CancelEventPtr &cancel) {
    if (!cancel || cancel->is_set() || !client_.usable())
        return;
    auto fetch = _start_fetch(text, cancel, FetchKind::Ahead);
    std::lock_guard lock(fetches_mutex_);
    // Fetches of stopped replies, and the oldest beyond the few that can still be next, go.
    std::erase_if(fetches_, [](const std::shared_ptr<Fetch> &f) {
        if (!f->owner->is_set())
            return false;
        f->abandon();
        return true;
    });
    while (fetches_.size() >= MAX_FETCHES_AHEAD) {
        fetches_.front()->abandon();
        fetches_.erase(fetches_.begin());
    }
    fetches_.push_back(std::move(fetch));
}

std::shared_ptr<EdgeTTSBackend::Fetch> EdgeTTSBackend::_take_fetch(const std::string &text,
                                                                   const CancelEventPtr &cancel) {
    std::lock_guard lock(fetches_mutex_);
    for (auto it = fetches_.begin(); it != fetches_.end(); ++it)
        if ((*it)->text == text && (*it)->owner == cancel) {
            auto fetch = std::move(*it);
            fetches_.erase(it);
            return fetch;
        }
    return nullptr;
}

std::shared_ptr<EdgeTTSBackend::Fetch>
EdgeTTSBackend::_start_fetch(const std::string &text, const CancelEventPtr &cancel, FetchKind kind) const {
    auto fetch = std::make_shared<Fetch>();
    fetch->text = text;
    fetch->owner = cancel;
    if (cancel)
        fetch->forward = cancel->on_set([stop = fetch->stop] { stop->set(); });
    std::optional<std::filesystem::path> cached;
    if (kind == FetchKind::Ahead)
        cached = _cache_path(text);
    std::thread([source = fetch->source, stop = fetch->stop, producer_done = fetch->producer_done, client = client_,
                 request = request(text), cached = std::move(cached)] {
        platform::set_current_thread_name("orva-edge-stream");
        std::error_code ec;
        // A reply fetched ahead that turns out to be cached plays from disk instead.
        if (cached && std::filesystem::is_regular_file(*cached, ec)) {
            source->finish();
            producer_done->set();
            return;
        }
        try {
            client.stream(
                request, [&source](std::string_view audio) { source->feed(audio); }, stop.get());
            source->finish();
        } catch (const std::exception &e) {
            source->finish(e.what());
        }
        producer_done->set();
    }).detach();
    return fetch;
}

void EdgeTTSBackend::_speak_cached(const std::filesystem::path &file, const CancelEventPtr &cancel,
                                   AudioDevice &device) {
    const auto start = Clock::now();
    auto decoder = open_mp3_file(file);
    last_startup_ms_.store(ms_since(start, Clock::now()));
    _play_decoded(*decoder, cancel, device, [] {});
}

void EdgeTTSBackend::_speak_streaming(Fetch &fetch, const CancelEventPtr &cancel, AudioDevice &device) {
    const auto start = Clock::now();
    const auto &source = fetch.source;
    // However this call ends, the stream is closed and the producer told to stop. Once audio has
    // come (or the call was cancelled) it gets a moment to finish; when the first audio never
    // came the failure is reported at once. Either way it is left to end by itself after that.
    struct Ending {
        std::shared_ptr<StreamingAudioSource> source;
        std::shared_ptr<CancelEvent> stop, producer_done;
        bool wait_for_producer = false;
        ~Ending() {
            source->close();
            stop->set();
            if (wait_for_producer)
                producer_done->wait_for(std::chrono::seconds(2));
        }
    } ending{source, fetch.stop, fetch.producer_done};

    source->wait_for_data(options_.first_audio_timeout, cancel.get());
    ending.wait_for_producer = true;
    if (cancel && cancel->is_set())
        return;
    // Audio fetched ahead may have been there before this call began.
    last_startup_ms_.store(ms_since(start, std::max(start, source->first_data_at().value_or(Clock::now()))));
    auto decoder = open_mp3_stream([source](char *data, std::size_t size) { return source->read(data, size); });
    _play_decoded(*decoder, cancel, device, [&source] { source->close(); });
    // The decoder may take a broken stream for an early end; what arrived has played, and the
    // failure still counts, so the offline voice can take over.
    if (auto error = source->error(); error && !(cancel && cancel->is_set()))
        throw std::runtime_error("Audio stream gagal: " + *error);
}

void EdgeTTSBackend::_play_decoded(AudioDecoder &decoder, const CancelEventPtr &cancel, AudioDevice &device,
                                   const std::function<void()> &on_stop) {
    auto playback = std::make_shared<Playback>();
    // The pull adaptor, on the device's thread.
    device.start([playback, &decoder](std::int16_t *out, std::size_t frames) -> std::size_t {
        {
            std::lock_guard lock(playback->mutex);
            if (playback->done)
                return 0;
        }
        std::size_t filled = 0;
        std::optional<std::string> error;
        try {
            filled = decoder.read(out, frames);
        } catch (const std::exception &e) {
            error = e.what();
        }
        if (filled == 0) {
            std::lock_guard lock(playback->mutex);
            playback->done = true;
            playback->error = std::move(error);
            playback->changed.notify_all();
        }
        return filled;
    });

    CancellableWait wait(playback->mutex, playback->changed, cancel.get());
    const bool ended = wait.wait_until(Clock::now() + options_.playback_timeout, [&] { return playback->done; });
    // A cancel wins over whatever the stream did meanwhile: the producer stops with the cancel,
    // and the decoder may take that cut for a broken stream just before the cancel is seen here.
    const bool cancelled = wait.cancelled();
    const auto error = playback->error;
    playback->done = true; // the adaptor hands over nothing more
    wait.unlock();
    if (!ended || cancelled) {
        // A read waiting for the network would hold the device's thread; end the stream first.
        on_stop();
        device.abort();
        if (!cancelled)
            throw std::runtime_error("Playback suara melebihi had masa.");
        return;
    }
    device.stop();
    if (error)
        throw std::runtime_error("Audio stream gagal: " + *error);
}

void EdgeTTSBackend::_speak_via_file(const std::string &text, const CancelEventPtr &cancel) {
    const auto cached = _cache_path(text);
    std::error_code ec;
    if (std::filesystem::is_regular_file(cached, ec)) {
        _run_player(cached, cancel);
        return;
    }
    std::string error;
    const auto file = platform::create_temp_file("orva-voice-", ".mp3", &error);
    if (!file)
        throw std::runtime_error("Fail audio sementara tidak dapat dibuat: " + error);
    struct Remove {
        std::filesystem::path file;
        ~Remove() { remove_quietly(file); }
    } remove{*file};
    // The whole fetch has the streaming route's bound, so a service that drips frames slowly
    // cannot hold the speech worker.
    client_.save(request(text), *file, cancel.get(), Clock::now() + options_.playback_timeout);
    _run_player(*file, cancel);
}

void EdgeTTSBackend::_run_player(const std::filesystem::path &mp3, const CancelEventPtr &cancel) {
    const auto outcome =
        run_script(platform::script_argv(player_script, {text::utf8(mp3)}), options_.player_timeout, cancel);
    throw_if_failed(outcome, "Pemain audio melebihi had masa.", "audio playback failed");
}

void EdgeTTSBackend::prefetch(const std::vector<std::string> &texts, const CancelEvent *stop) {
    for (const auto &text : texts) {
        if (stop && stop->is_set())
            return;
        try {
            const auto final_path = _cache_path(text);
            std::error_code ec;
            if (std::filesystem::exists(final_path, ec))
                continue;
            // Unique to this process and thread, so writers never share a temporary file.
            auto temporary = final_path;
            temporary.replace_extension(text::to_path("." + std::to_string(platform::current_process_id()) + "-" +
                                                      std::to_string(platform::current_thread_id()) + ".tmp"));
            try {
                client_.save(request(text), temporary, stop, Clock::now() + options_.prefetch_timeout);
                std::filesystem::rename(temporary, final_path);
            } catch (...) {
                remove_quietly(temporary);
            }
        } catch (...) {
            // A text that cannot be cached is simply streamed when it is spoken.
        }
    }
}

} // namespace orva
