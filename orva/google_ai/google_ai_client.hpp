#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "orva/google_ai/interaction.hpp"
#include "orva/net/chat_message.hpp"
#include "orva/net/http_client.hpp"
#include "orva/net/trimmed_pieces.hpp"
#include "orva/values/runtime_error.hpp"
#include "orva/values/streaming.hpp"

namespace orva {

// The cloud language model: Malay answers grounded by web search, and plans for PC actions that
// no command row knows. The key comes from the environment at every use and is sent only in a
// request header; failures raise RuntimeError with a Malay message that never contains it.
class GoogleAIClient {
  public:
    static constexpr std::string_view ENDPOINT = "https://generativelanguage.googleapis.com/v1beta/interactions";
    static constexpr std::string_view DEFAULT_MODEL = "gemini-3.6-flash";

    // `endpoint` is where requests go; tests and ORVA_GEMINI_URL point it at another server.
    explicit GoogleAIClient(std::string model = std::string(DEFAULT_MODEL),
                            std::string endpoint = std::string(ENDPOINT));

    // GOOGLE_API_KEY, else GEMINI_API_KEY, trimmed; a blank value counts as unset.
    static std::string api_key();
    static bool configured();

    // One POST of `payload`; the parsed response. Raises RuntimeError on any failure.
    nlohmann::ordered_json _post(const nlohmann::ordered_json &payload, net::Seconds timeout) const;
    // The trimmed texts of every model_output block, one per line.
    static std::string _model_text(const nlohmann::ordered_json &result);

    // A long reply comes in up to this many requests, all within the call's one time limit.
    static constexpr int MAX_HOPS = 4;
    // Ends a reply whose rest never came.
    static constexpr std::string_view CUT_LINE = "(Jawapan terpotong: had masa Google AI tamat.)";

    // The model's plan object ("answer" or "powershell"), or absent when not configured, the
    // model wrote anything else or its plan was cut short. Request failures raise RuntimeError.
    std::optional<nlohmann::ordered_json> plan_windows_action(std::string_view request,
                                                              net::Seconds timeout = net::Seconds(45)) const;
    // The Malay answer, followed by the cited pages. Raises RuntimeError on any failure of the
    // first request; an answer cut short by a later one ends with CUT_LINE. With `pieces`, the
    // answer is streamed and its text handed over as it arrives: the return value is the same,
    // and the pieces put together are its beginning (the text, without the cut line and the
    // sources). A streamed request that fails once some text has arrived cuts the answer there
    // instead of raising. Once `stop` is set the request is abandoned and Stopped raised.
    std::string answer(std::string_view question, const std::vector<ChatMessage> &history = {},
                       net::Seconds timeout = net::Seconds(90), const TextPieces &pieces = {},
                       const StopSignal *stop = nullptr) const;

    const std::string &endpoint() const { return endpoint_; }

    std::string model;

  private:
    struct Hops {
        google_ai::InteractionReply reply; // every hop's steps, read as one response's
        bool cut = false;                  // the service still had more when the hops ended
    };
    // The prompt's request, then the continuations the service asks for, within `timeout`. A
    // failure before any text arrived is raised; after, it ends the hops as cut. With `pieces`,
    // every request is streamed and the model's text handed over as it arrives.
    Hops interact(std::string_view prompt, bool with_search, net::Seconds timeout, net::TrimmedPieces *pieces = nullptr,
                  const StopSignal *stop = nullptr) const;
    // One request: the response, streamed with `pieces`.
    nlohmann::ordered_json exchange(nlohmann::ordered_json payload, net::Seconds timeout, net::TrimmedPieces *pieces,
                                    const StopSignal *stop) const;

    std::string endpoint_;
};

} // namespace orva
