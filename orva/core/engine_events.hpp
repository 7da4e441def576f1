#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "orva/core/answering/answer.hpp"

namespace orva {

// A line's progress as a front end may follow it: it started, which source is being asked,
// a piece of the answer's text as the model writes it, and that it is done (its reply follows,
// and its text replaces the pieces shown).
struct EngineEvent {
    enum class Kind { started, asking, partial, finished };
    Kind kind = Kind::started;
    AnswerSource source = AnswerSource::cloud; // for asking, and for partial: who writes
    std::string text = {};                     // for partial: the new piece only
};

// "started", "asking", "partial", "finished".
std::string_view event_key(EngineEvent::Kind kind);

// Called on the thread that runs the line; it must be quick.
using EngineListener = std::function<void(const EngineEvent &)>;

} // namespace orva
