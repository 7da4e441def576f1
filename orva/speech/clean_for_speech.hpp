#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orva {

inline constexpr std::size_t DEFAULT_SPEECH_MAX_CHARS = 2200;

// Turns a reply written for the chat log into one flowing text for a voice: cuts the source
// footer, drops web addresses, code and link markup, list markers and markup characters, spells
// the gold symbol out, turns line breaks into sentence breaks, and caps the length (in code
// points) at a sentence boundary where it can. Pure; linear in the length of the text.
std::string clean_for_speech(std::string_view text, std::size_t max_chars = DEFAULT_SPEECH_MAX_CHARS);

// The length cap alone: clean_for_speech(text, n) is cap_for_speech(clean_for_speech(text, no limit), n).
std::string cap_for_speech(std::string cleaned, std::size_t max_chars);

} // namespace orva
