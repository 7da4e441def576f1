#include "orva/core/engine.hpp"

namespace orva {

std::string ORVACore::last_google_error() const {
    const std::lock_guard guard(status_lock_);
    return last_google_error_;
}

void ORVACore::set_last_google_error(std::string message) {
    const std::lock_guard guard(status_lock_);
    last_google_error_ = std::move(message);
}

// A failed cloud request keeps the badge off "google" until a cloud answer succeeds again.
std::string ORVACore::ai_provider() {
    const auto cloud_error = last_google_error();
    if (GoogleAIClient::configured() && cloud_error.empty())
        return "google";
    if (ollama.available())
        return cloud_error.empty() ? "ollama" : "ollama_fallback";
    return cloud_error.empty() ? "none" : "google_error";
}

// With a key the cloud serves, so the local model is not loaded for nothing.
std::string ORVACore::warm_ai() {
    if (GoogleAIClient::configured())
        return "google";
    return ollama.warmup() ? "ollama" : "none";
}

bool ORVACore::ai_online() const {
    return GoogleAIClient::configured() || ollama.ensure_available();
}

} // namespace orva
