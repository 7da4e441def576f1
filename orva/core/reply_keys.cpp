// The words front ends write for the engine's enums.
#include "orva/core/engine_events.hpp"
#include "orva/core/reply.hpp"

namespace orva {

std::string_view reply_kind_key(ReplyKind kind) {
    switch (kind) {
    case ReplyKind::answer:
        return "answer";
    case ReplyKind::action:
        return "action";
    case ReplyKind::confirmation:
        return "confirmation";
    case ReplyKind::refusal:
        return "refusal";
    case ReplyKind::error:
        return "error";
    }
    return "answer";
}

std::string_view event_key(EngineEvent::Kind kind) {
    switch (kind) {
    case EngineEvent::Kind::started:
        return "started";
    case EngineEvent::Kind::asking:
        return "asking";
    case EngineEvent::Kind::finished:
        return "finished";
    }
    return "started";
}

} // namespace orva
