/*
 * Builds the GET requests for the lookups and turns their replies into JSON or text. A caller
 * passes the result of service_get straight to json_body, then picks members out with json_text.
 */
#include "orva/knowledge/service_request.hpp"

#include "orva/net/form_encoding.hpp"
#include "orva/net/json_access.hpp"
#include "orva/net/origin.hpp"

namespace orva::knowledge {

net::HttpResponse service_get(std::string_view origin, std::string_view path,
                              const std::vector<std::pair<std::string, std::string>> &query,
                              std::string_view user_agent, net::Seconds timeout) {
    auto url = net::origin_of(origin) + std::string(path) + "?" + net::form_query(query);
    return net::get(std::move(url), {{"User-Agent", std::string(user_agent)}}, net::to_millis(timeout));
}

std::optional<nlohmann::json> json_body(const net::HttpResponse &response) {
    if (!response.ok())
        return std::nullopt;
    // The false argument turns off exceptions, so a malformed body comes back as a discarded value
    // and is reported as absent rather than thrown.
    auto parsed = nlohmann::json::parse(response.text(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::string json_text(const nlohmann::json &object, const char *key) {
    return net::as_text(net::member(object, key));
}

} // namespace orva::knowledge
