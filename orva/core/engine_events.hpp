#pragma once

#include <functional>
#include <string_view>

#include "orva/core/answering/answer.hpp"

namespace orva {

// A line's progress as a front end may follow it: it started, which source is being asked,
// and that it is done (its reply follows).
struct EngineEvent {
    enum class Kind { started, asking, finished };
    Kind kind = Kind::started;
    AnswerSource source = AnswerSource::cloud; // for asking
};

// "started", "asking", "finished".
std::string_view event_key(EngineEvent::Kind kind);

// Called on the thread that runs the line; it must be quick.
using EngineListener = std::function<void(const EngineEvent &)>;

} // namespace orva
