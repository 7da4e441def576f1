// The words front ends write for the engine's enums, in the enums' order.
#include <array>
#include <cstddef>

#include "orva/core/engine_events.hpp"
#include "orva/core/reply.hpp"

namespace orva {

std::string_view reply_kind_key(ReplyKind kind) {
    static constexpr std::array<std::string_view, 5> KEYS{"answer", "action", "confirmation", "refusal", "error"};
    return KEYS[static_cast<std::size_t>(kind)];
}

std::string_view event_key(EngineEvent::Kind kind) {
    static constexpr std::array<std::string_view, 4> KEYS{"started", "asking", "partial", "finished"};
    return KEYS[static_cast<std::size_t>(kind)];
}

} // namespace orva
