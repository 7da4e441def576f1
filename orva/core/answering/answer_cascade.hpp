#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orva/core/answering/answer.hpp"
#include "orva/core/answering/answer_limits.hpp"
#include "orva/database/database.hpp"
#include "orva/google_ai/google_ai_client.hpp"
#include "orva/knowledge/knowledge_retriever.hpp"
#include "orva/net/chat_message.hpp"
#include "orva/ollama/ollama_client.hpp"
#include "orva/platform/clock.hpp"
#include "orva/values/streaming.hpp"

namespace orva {

// What the cascade reads of the settings.
struct AnswerSettings {
    // Added to a question about a prime minister that names no country; empty adds nothing.
    std::string default_country = "Malaysia";
    // Whether the cloud model may propose PowerShell for requests no command knows.
    bool planner = true;
};

// The services the cascade asks. Each must outlive it.
struct AnswerServices {
    const ORVADatabase &store; // the conversation so far
    KnowledgeRetriever &knowledge;
    GoogleAIClient &google;
    OllamaClient &ollama;
    const platform::Clock &clock;
};

// A script the cloud model proposes for a request no command knows. Nothing runs it before the
// user confirms it.
struct Plan {
    std::string script;
    std::string description;
};

// When the planner is asked.
enum class Planning {
    action_words, // only for a line that reads as a request for an action
    always,       // also for anything else (an application that did not open)
};

// Answers what no command takes: arithmetic, fixed facts, the cloud model, then the local model
// grounded by the encyclopedia and the web, with translation. It also keeps which model serves.
//
// Threads: `answer` and `plan` run on the engine's line; `provider`, `warm` and the cloud error
// may be asked from any thread.
class AnswerCascade {
  public:
    // Told before each outside service is asked.
    using Asking = std::function<void(AnswerSource)>;

    // `limits` is read at every step, so a test may shorten it after construction.
    AnswerCascade(AnswerServices services, AnswerSettings settings, const AnswerLimits &limits);

    // A model's answer is handed to `pieces` as it is written, where the pieces are the start
    // of the final text (a translated answer is not: its pieces would be English). Once `stop`
    // is set the request in progress is abandoned and Stopped raised.
    Answer answer(std::string_view question, const Asking &asking = {}, const TextPieces &pieces = {},
                  const StopSignal *stop = nullptr);
    // The question with the default country added where it asks about a prime minister and
    // names no country; used for retrieval and models, never shown.
    std::string add_default_context(std::string_view question) const;

    static bool looks_like_action_request(std::string_view text);
    // The cloud model's PowerShell plan for `typed`, or nothing.
    std::optional<Plan> plan(std::string_view typed, Planning when);

    // Which model serves now; a failed cloud request keeps it off google until one succeeds.
    Provider provider();
    // Readies the model at start-up: google, ollama or none.
    Provider warm();
    bool online() const;
    // The message of the last failed cloud request, or empty.
    std::string last_cloud_error() const;
    void set_last_cloud_error(std::string message);

  private:
    Answer local_answer(std::string_view question, const std::string &grounded,
                        const std::vector<ChatMessage> &conversation, const std::optional<std::string> &cloud_error,
                        const Asking &asking, const TextPieces &pieces, const StopSignal *stop);

    AnswerServices services_;
    AnswerSettings settings_;
    const AnswerLimits &limits_;
    mutable std::mutex status_lock_;
    std::string last_cloud_error_;
};

} // namespace orva
