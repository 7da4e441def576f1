#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orva {

// The outcome of one PC action. An expected failure is a result with `success` false and a
// Malay message, never an exception.
struct ActionResult {
    std::string message;
    bool success = true;
    std::optional<nlohmann::ordered_json> data;
    // The paths the message names, each exactly as it is written there, so that a front end
    // can link a path whole even when it holds spaces.
    std::vector<std::string> paths = {};

    static ActionResult ok(std::string message) { return {std::move(message), true, std::nullopt, {}}; }
    static ActionResult fail(std::string message) { return {std::move(message), false, std::nullopt, {}}; }
    // `lead` followed by the path's text, with the path named.
    static ActionResult ok_at(std::string_view lead, std::string path) {
        return {std::string(lead) + path, true, std::nullopt, {std::move(path)}};
    }
    static ActionResult fail_at(std::string_view lead, std::string path) {
        return {std::string(lead) + path, false, std::nullopt, {std::move(path)}};
    }
};

} // namespace orva
