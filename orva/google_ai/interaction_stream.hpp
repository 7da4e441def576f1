#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "orva/net/server_sent_events.hpp"
#include "orva/net/trimmed_pieces.hpp"

namespace orva::google_ai {

// Reads one streamed response of the interactions endpoint as it arrives (server-sent events:
// interaction.created, step.start, step.delta, step.stop, interaction.status_update,
// interaction.completed, error) into the response the service would have sent whole: the
// interaction's own members (id, status, continuation token) from its lifecycle events, and its
// steps rebuilt from their start and delta events, consecutive text deltas making one text block.
// The text of every model_output block goes to `pieces` as it arrives. A body that is one JSON
// document instead (a service that answers whole) is read whole.
//
// feed and finish raise net::MalformedStream for data that is not JSON and for a stream that ends
// before interaction.completed, and net::StreamedFailure for an error event.
class InteractionStream {
  public:
    explicit InteractionStream(net::TrimmedPieces &pieces);
    InteractionStream(const InteractionStream &) = delete;
    InteractionStream &operator=(const InteractionStream &) = delete;

    void feed(std::string_view bytes);
    // The body ended: the whole response.
    nlohmann::ordered_json finish();

  private:
    enum class Form { unknown, events, document };

    void event(const net::ServerSentEvent &event);
    // The interaction and its steps read so far, as one response.
    nlohmann::ordered_json response() const;
    void take_interaction(const nlohmann::ordered_json &interaction);
    void start_step(std::int64_t index, const nlohmann::ordered_json &step);
    void delta(std::int64_t index, const nlohmann::ordered_json &delta);
    // Hands over the text of a model_output step's blocks.
    void forward_step(const nlohmann::ordered_json &step);

    net::TrimmedPieces &pieces_;
    Form form_ = Form::unknown;
    std::string document_;
    net::ServerSentEvents events_;
    nlohmann::ordered_json interaction_ = nlohmann::ordered_json::object();
    std::map<std::int64_t, nlohmann::ordered_json> steps_;
    std::int64_t last_step_ = 0;
    bool completed_ = false;
};

} // namespace orva::google_ai
