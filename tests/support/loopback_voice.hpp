#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_authority.hpp"

namespace orva::test {

// A real WebSocket server on 127.0.0.1 (port chosen by the system) that answers like the online
// voice service: it records each handshake and message, streams MP3 audio in binary frames and
// ends each request with turn.end, or misbehaves on demand.
class LoopbackVoiceServer {
  public:
    enum class Behaviour {
        Speak,               // audio, end marker, turn.end
        NoAudio,             // turn.start then turn.end
        AudioThenDrop,       // some audio, then the connection is cut
        HangAfterHandshake,  // accepts the upgrade, then never answers
        HangBeforeHandshake, // reads the request, then never answers
        DropAtConnect,       // closes the connection as soon as it is accepted
    };
    struct Setup {
        Behaviour behaviour = Behaviour::Speak;
        // The first this many handshakes are refused with 403 and this Date header.
        int forbid_first = 0;
        std::string date = "Tue, 09 May 2023 15:09:47 GMT";
        std::size_t chunk_bytes = 1200;
        std::chrono::milliseconds chunk_interval{0};
    };
    struct Connection {
        std::string target;
        std::map<std::string, std::string> headers; // names in lower case
        bool upgraded = false;
        std::vector<std::string> messages; // text messages received, in order
        // When the request (the message after speech.config) arrived.
        std::optional<std::chrono::steady_clock::time_point> requested;
        // Just before the first audio frame was written.
        std::optional<std::chrono::steady_clock::time_point> first_audio_sent;
    };

    // With `tls`, the server speaks TLS with that certificate and its url() is wss://127.0.0.1.
    explicit LoopbackVoiceServer(std::string mp3, std::optional<TlsIdentity> tls = std::nullopt);
    ~LoopbackVoiceServer();
    LoopbackVoiceServer(const LoopbackVoiceServer &) = delete;
    LoopbackVoiceServer &operator=(const LoopbackVoiceServer &) = delete;

    void set(Setup setup);
    // "ws://127.0.0.1:PORT", or "wss://127.0.0.1:PORT" with TLS.
    std::string url() const;
    // TLS handshakes that failed: the client refused the certificate, or went away during it.
    int tls_refusals() const;
    std::vector<Connection> connections() const;
    const std::string &mp3() const { return mp3_; }

  private:
    struct Impl;
    std::string mp3_;
    std::unique_ptr<Impl> impl_;
};

// Real Malay speech as the service sends it (24 kHz mono MP3), made by espeak-ng and lame at
// test time; each text is made once per test program.
std::string speech_mp3(const std::string &text);
// What an independent decoder (the mpg123 program) makes of `mp3`: 16-bit mono 24 kHz samples.
std::vector<std::int16_t> reference_pcm(const std::string &mp3);

// Points ALSA's default output of programs started with this HOME at a `file` device that
// writes the raw samples to `out` and plays nowhere.
void write_file_sound_device(const std::filesystem::path &home, const std::filesystem::path &out);

} // namespace orva::test
