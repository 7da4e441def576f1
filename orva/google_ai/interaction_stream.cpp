/*
 * Rebuilds one response from bytes cut at arbitrary points, while handing the model's text on as
 * soon as it is known. feed settles the body's form from its first non-blank byte, then either
 * gathers a document or passes the bytes to the event parser, which calls back into event. Events
 * fill three pieces of shared state: the interaction's own members, the steps keyed by index, and
 * the index of the step last touched. finish comes after the last feed and returns the assembled
 * response.
 */
#include "orva/google_ai/interaction_stream.hpp"

#include "orva/net/json_access.hpp"
#include "orva/net/stream_faults.hpp"
#include "orva/text/utf8.hpp"

namespace orva::google_ai {
namespace {

using Json = nlohmann::ordered_json;
using net::as_text;
using net::member;

bool is(const Json &value, std::string_view text) {
    return value.is_string() && value.get_ref<const std::string &>() == text;
}

const Json &list(const Json &value) {
    static const Json empty = Json::array();
    return value.is_array() ? value : empty;
}

// Read as the whole body is: invalid bytes replaced, then parsed.
Json parsed(std::string_view bytes) {
    auto json = Json::parse(text::decode_lossy(bytes), nullptr, false);
    if (json.is_discarded())
        throw net::MalformedStream();
    return json;
}

// The step has to be an object or null, because operator[] with a key throws on other types. A
// missing or non-array content is replaced by an empty array, and the reference returned points
// into the step itself.
Json &content_of(Json &step) {
    auto &content = step["content"];
    if (!content.is_array())
        content = Json::array();
    return content;
}

} // namespace

// The callback captures this, so a copy's parser would still call the original object; that is why
// the class cannot be copied. pieces is kept by reference and must outlive the stream.
InteractionStream::InteractionStream(net::TrimmedPieces &pieces)
    : pieces_(pieces), events_([this](const net::ServerSentEvent &e) { event(e); }) {}

void InteractionStream::feed(std::string_view bytes) {
    if (form_ == Form::unknown) {
        // Leading blanks may fill a whole call, so they are held in document_ until a byte settles
        // the form. A line break followed by "{" in the next call makes a document that still
        // begins with the line break, which JSON allows.
        const auto first = bytes.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos) {
            document_.append(bytes);
            return;
        }
        // Events begin with a field name or a comment; a document with its opening bracket.
        form_ = bytes[first] == '{' || bytes[first] == '[' ? Form::document : Form::events;
        if (form_ == Form::events) {
            // The held blanks go in first, so the parser sees the body from its very first byte.
            events_.feed(document_);
            document_.clear();
        }
    }
    if (form_ == Form::events)
        events_.feed(bytes);
    else
        document_.append(bytes);
}

Json InteractionStream::finish() {
    // A body that was empty or all blanks is still of unknown form and lands here too; parsing it
    // fails, so it raises MalformedStream instead of passing for an empty answer.
    if (form_ != Form::events) {
        auto whole = parsed(document_);
        for (const auto &step : list(member(whole, "steps")))
            forward_step(step);
        return whole;
    }
    // The parser is finished before completed_ is tested, so that an event it still delivers can
    // be the one that completes the interaction.
    events_.finish();
    if (!completed_)
        throw net::MalformedStream();
    return response();
}

Json InteractionStream::response() const {
    if (form_ != Form::events)
        return nullptr;
    Json response = interaction_;
    Json steps = Json::array();
    // The map yields steps by rising index, whatever order they arrived in. Gaps close up: steps 0
    // and 2 become array positions 0 and 1.
    for (const auto &[index, step] : steps_)
        steps.push_back(step);
    response["steps"] = std::move(steps);
    return response;
}

void InteractionStream::event(const net::ServerSentEvent &event) {
    // This marker is not JSON, so it has to be caught before parsed, which would raise
    // MalformedStream.
    if (event.data == "[DONE]") // the stream's end, after interaction.completed
        return;
    const auto json = parsed(event.data);
    const auto &named = member(json, "event_type");
    // The name inside the data wins over the event's own type field. A name matched by no branch
    // below, such as step.stop, changes nothing.
    const std::string type = named.is_string() ? named.get<std::string>() : event.type;
    const auto &index = member(json, "index");
    // An event without an integer index belongs to the step last started or changed: after a start
    // at index 1, a delta with no index adds to step 1.
    const auto step_index = index.is_number_integer() ? index.get<std::int64_t>() : last_step_;
    if (type == "interaction.created" || type == "interaction.start") {
        take_interaction(member(json, "interaction"));
    } else if (type == "interaction.completed" || type == "interaction.complete") {
        take_interaction(member(json, "interaction"));
        completed_ = true;
    } else if (type == "interaction.status_update") {
        if (const auto &status = member(json, "status"); status.is_string())
            interaction_["status"] = status;
        // The status is overwritten by each update, but the id only fills a gap.
        if (const auto &id = member(json, "interaction_id"); id.is_string() && !interaction_.contains("id"))
            interaction_["id"] = id;
    } else if (type == "step.start") {
        start_step(step_index, member(json, "step"));
    } else if (type == "step.delta") {
        delta(step_index, member(json, "delta"));
    } else if (type == "error") {
        const auto &error = member(json, "error");
        auto message = as_text(member(error, "message"));
        throw net::StreamedFailure(message.empty() ? as_text(member(error, "code")) : message);
    }
}

void InteractionStream::take_interaction(const Json &interaction) {
    if (!interaction.is_object())
        return;
    // Members merge over the earlier ones: an id from the created event survives a completed event
    // that brings only a new status.
    for (const auto &[key, value] : interaction.items())
        if (key != "steps")
            interaction_[key] = value;
    // The completed interaction comes without its steps, which the deltas carried; should it
    // carry them after all, and no step came otherwise, they are the answer.
    const auto &steps = member(interaction, "steps");
    // Without the steps_.empty() test, text already handed over from the deltas would reach
    // pieces_ a second time.
    if (steps_.empty() && steps.is_array())
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps_[static_cast<std::int64_t>(i)] = steps[i];
            forward_step(steps[i]);
        }
}

void InteractionStream::start_step(std::int64_t index, const Json &step) {
    last_step_ = index;
    auto &kept = steps_[index];
    kept = step.is_object() ? step : Json::object();
    // A step may start with content already in it. That text is handed over now, since later
    // deltas bring only what follows it.
    forward_step(kept);
}

void InteractionStream::delta(std::int64_t index, const Json &delta) {
    last_step_ = index;
    const auto &type = member(delta, "type");
    const bool is_text = is(type, "text");
    const bool is_notes = is(type, "text_annotation_delta");
    // try_emplace leaves a known step untouched; fresh tells whether this delta created it.
    auto [at, fresh] = steps_.try_emplace(index, Json::object());
    auto &step = at->second;
    // Text whose step was never started is taken for the model's output.
    if (fresh && (is_text || is_notes))
        step["type"] = "model_output";
    const bool output = is(member(step, "type"), "model_output");
    if (is_text || is_notes) {
        auto &content = content_of(step);
        // Text and annotations go to the last block if it is a text block, otherwise to a new one.
        // Deltas "Sa" and "lam" make one block "Salam"; text after an image opens a second block.
        // For steps other than model_output the text is kept in the response but not handed over.
        if (content.empty() || !is(member(content.back(), "type"), "text")) {
            content.push_back(Json{{"type", "text"}, {"text", ""}});
            if (output)
                pieces_.start_block();
        }
        auto &block = content.back();
        if (is_text) {
            const auto piece = as_text(member(delta, "text"));
            auto &so_far = block["text"];
            // The append below needs a real string, as get_ref throws on another type; a block
            // that came with its step may hold something else.
            if (!so_far.is_string())
                so_far = as_text(so_far);
            so_far.get_ref<std::string &>() += piece;
            if (output)
                pieces_.add(piece);
        } else {
            auto &annotations = block["annotations"];
            if (!annotations.is_array())
                annotations = Json::array();
            for (const auto &note : list(member(delta, "annotations")))
                annotations.push_back(note);
        }
    } else if (is(type, "image") || is(type, "audio") || is(type, "video") || is(type, "document")) {
        // The delta becomes a block of its own, which also ends the text block before it.
        content_of(step).push_back(delta);
    }
}

// Visits the same steps and blocks as read_hops, so the text handed over follows the text read
// from the finished response.
void InteractionStream::forward_step(const Json &step) {
    if (!is(member(step, "type"), "model_output"))
        return;
    for (const auto &block : list(member(step, "content"))) {
        pieces_.start_block();
        pieces_.add(as_text(member(block, "text")));
    }
}

} // namespace orva::google_ai
