#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "orva/net/http_client.hpp"

// The GET every lookup sends: the service's origin, its own path, a form-encoded query with the
// keys in order, one User-Agent.
namespace orva::knowledge {

net::HttpResponse service_get(std::string_view origin, std::string_view path,
                              const std::vector<std::pair<std::string, std::string>> &query,
                              std::string_view user_agent, net::Seconds timeout);

// The body of a successful response parsed as JSON (invalid bytes read as U+FFFD); absent for
// a failed request, an error status or a body that is not JSON.
std::optional<nlohmann::json> json_body(const net::HttpResponse &response);

// A JSON member read as text: strings as they are, absent or null as empty, anything else as
// its JSON form (page ids are numbers).
std::string json_text(const nlohmann::json &object, const char *key);

} // namespace orva::knowledge
