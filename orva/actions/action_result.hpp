#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orva {

// The outcome of one PC action. An expected failure is a result with `success` false and a
// Malay message, never an exception.
struct ActionResult {
    std::string message;
    bool success = true;
    std::optional<nlohmann::ordered_json> data;

    static ActionResult ok(std::string message) { return {std::move(message), true, std::nullopt}; }
    static ActionResult fail(std::string message) { return {std::move(message), false, std::nullopt}; }
};

} // namespace orva
