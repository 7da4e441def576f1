#pragma once

#include <string_view>

namespace orva {

// How much an action can change, as the audit log records it.
enum class RiskTier { safe, sensitive, critical };

// "safe", "sensitive" or "critical": the audit log's words.
constexpr std::string_view risk_key(RiskTier tier) {
    switch (tier) {
    case RiskTier::safe:
        return "safe";
    case RiskTier::sensitive:
        return "sensitive";
    case RiskTier::critical:
        return "critical";
    }
    return "critical";
}

} // namespace orva
