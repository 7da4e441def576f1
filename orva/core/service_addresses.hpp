#pragma once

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

} // namespace orva
