#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orva::voice_protocol {

// Everything the online voice service checks that may change without notice, in one place.
struct Constants {
    std::string path = "/consumer/speech/synthesize/readaloud/edge/v1";
    std::string trusted_client_token = "6A5AA1D4EAFF4E9FB37E23D68491D6F4";
    std::string chromium_full_version = "143.0.3650.75";
    // The token generation: 2 for the current token.
    int token_generation = 2;
    std::string origin = "chrome-extension://jdiccldimpdaibmpdkjnbmckianbfold";
    std::string output_format = "audio-24khz-48kbitrate-mono-mp3";
    std::size_t max_request_bytes = 4096;
};
const Constants &constants();

// "2-143.0.3650.75"
std::string gec_version();
// The browser major version, as it goes into the User-Agent.
std::string chromium_major();
std::string user_agent();

// The Sec-MS-GEC token for a Unix time in seconds (the skew already added).
std::string gec_token(std::int64_t unix_seconds);
// Lower-case hex of SHA-256 of `data`.
std::string sha256_hex(std::string_view data);
// `bytes` random bytes as hex digits, from the system's secure source.
std::string random_hex(std::size_t bytes, bool upper = false);
// A random UUID (version 4) as 32 lower-case hex digits without dashes, as the service's
// connection and request ids are written.
std::string uuid4_hex();

// The request's path and query, with a fresh connection id.
std::string request_target(std::int64_t unix_seconds);

// "Tue Nov 14 2023 22:13:20 GMT+0000 (Coordinated Universal Time)", in English whatever the locale.
std::string js_timestamp(std::chrono::system_clock::time_point at);
// Unix seconds of an RFC 1123 date such as "Tue, 09 May 2023 15:09:47 GMT"; absent when unreadable.
std::optional<std::int64_t> parse_http_date(std::string_view text);

// "ms-MY-OsmanNeural" -> "Microsoft Server Speech Text to Speech Voice (ms-MY, OsmanNeural)".
std::string long_voice_name(std::string_view short_name);
// Control characters (but tab and line ends) become spaces; & < > become entities.
std::string escape_text(std::string_view text);
// Cuts escaped text into requests of at most `max_bytes` bytes, at a line end or a space where it
// can, never inside a character or an entity; whitespace around each is trimmed, empty ones dropped.
std::vector<std::string> split_requests(std::string_view escaped, std::size_t max_bytes);

struct Prosody {
    std::string rate = "+0%";
    std::string volume = "+0%";
    std::string pitch = "+0Hz";
};
std::string ssml(std::string_view voice_short_name, const Prosody &prosody, std::string_view escaped_chunk);
std::string speech_config_message(std::string_view timestamp);
std::string ssml_message(std::string_view request_id, std::string_view timestamp, std::string_view ssml_text);

// A message from the service: its header lines and body.
struct Message {
    std::map<std::string, std::string> headers;
    std::string_view body;
    std::string header(const std::string &name) const;
};
// Text frames: headers, a blank line, the body.
std::optional<Message> parse_text_frame(std::string_view frame);
// Binary frames: a big-endian 16-bit header length, the header lines, then the audio.
std::optional<Message> parse_binary_frame(std::string_view frame);

} // namespace orva::voice_protocol
