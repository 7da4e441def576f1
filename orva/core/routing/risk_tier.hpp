#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orva {

// How much an action can change, as the audit log records it.
enum class RiskTier { safe, sensitive, critical };

// "safe", "sensitive" or "critical": the audit log's words.
constexpr std::string_view risk_key(RiskTier tier) {
    constexpr std::array<std::string_view, 3> KEYS{"safe", "sensitive", "critical"};
    return KEYS[static_cast<std::size_t>(tier)];
}

} // namespace orva
