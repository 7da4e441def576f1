#pragma once

#include <optional>
#include <string>

#include "orva/actions/windows_actions.hpp"
#include "orva/google_ai/google_ai_client.hpp"
#include "orva/knowledge/knowledge_retriever.hpp"

namespace orva {

// Where the core's parts reach the outside services. The defaults are the public services.
struct ServiceAddresses {
    ActionsConfig actions{};
    KnowledgeAddresses knowledge{};
    std::string gemini_endpoint = std::string(GoogleAIClient::ENDPOINT);
};

// ORVA_*_URL environment variables point the outside services at other servers (local fakes,
// mirrors); each holds an origin that replaces the public service's scheme, host and port.
// An unset or empty variable keeps the public address. Both front ends read them.
ServiceAddresses service_addresses_from_environment();
// ORVA_VOICE_URL: the online voice's origin (wss://host:port, or ws://host:port on loopback).
std::optional<std::string> voice_url_from_environment();

} // namespace orva
