#pragma once

#include <string_view>

namespace orva {

// Which language model serves, as the status badge and the replies name it.
enum class Provider {
    none,
    google,
    ollama,
    ollama_fallback, // the local model, because the cloud's last request failed
    google_error,    // the cloud's last request failed and no local model serves
};

// The key a front end shows and writes: "google", "ollama", "ollama_fallback", "google_error", "none".
std::string_view provider_key(Provider provider);

} // namespace orva
