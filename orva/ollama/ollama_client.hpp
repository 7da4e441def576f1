#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "orva/net/chat_message.hpp"
#include "orva/net/http_client.hpp"
#include "orva/values/runtime_error.hpp"
#include "orva/values/streaming.hpp"

namespace orva {

// The local model server (Ollama): availability probes, starting the server when it is
// installed but not running, chat with fixed sampling, and keeping the model loaded.
class OllamaClient {
  public:
    static constexpr std::string_view DEFAULT_URL = "http://127.0.0.1:11434";
    static constexpr std::string_view DEFAULT_MODEL = "qwen2.5:3b";

    // Trailing "/" of `base_url` are dropped.
    explicit OllamaClient(std::string base_url = std::string(DEFAULT_URL),
                          std::string model = std::string(DEFAULT_MODEL));

    // The part of a model name before its first ":" (all of it when there is none).
    static std::string_view model_family(std::string_view name);
    // The chat body: model, messages, no streaming, kept loaded for 30 minutes, fixed sampling
    // and num_predict clamped to 32..512.
    static nlohmann::ordered_json chat_body(std::string_view model, const std::vector<ChatMessage> &messages,
                                            int num_predict);
    // The load-only body: an empty prompt.
    static nlohmann::ordered_json warmup_body(std::string_view model);

    // The server answers and lists a model of the configured family. Never raises.
    bool available(net::Seconds timeout = net::Seconds(0.6)) const;
    // As available; when not, starts the installed server program and waits up to
    // max(1, wait) seconds for it.
    bool ensure_available(net::Seconds wait = net::Seconds(8.0)) const;
    // The model's reply, trimmed. Raises RuntimeError on an error status, no answer or a body
    // that is not JSON. With `pieces`, the reply is streamed ("stream": true) and its text handed
    // over as it arrives: the return value is the same, and the pieces put together are it; an
    // error the server reports in the stream raises RuntimeError too. Once `stop` is set the
    // request is abandoned and Stopped raised.
    std::string chat(const std::vector<ChatMessage> &messages, net::Seconds timeout = net::Seconds(120),
                     int num_predict = 256, const TextPieces &pieces = {}, const StopSignal *stop = nullptr) const;
    // Loads the model and keeps it loaded. Never raises.
    bool warmup(net::Seconds timeout = net::Seconds(60)) const;

    std::string base_url;
    std::string model;

  private:
    net::HttpRequest post_request(std::string_view path, const nlohmann::ordered_json &body,
                                  net::Seconds timeout) const;
};

} // namespace orva
