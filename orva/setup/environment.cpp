/*
 * Starts from the addresses a default ServiceAddresses holds and changes those whose variable is
 * set and not empty. The YouTube address is replaced whole, while the others go through
 * net::with_origin together with their present value. The voice address is read separately, and
 * its absence is reported as nullopt.
 */
#include "orva/setup/environment.hpp"

#include "orva/net/origin.hpp"
#include "orva/platform/environment.hpp"

namespace orva {
namespace {

// Edits `address` in place, so it must already hold the default that the origin is merged into.
void override_origin(std::string &address, const char *variable) {
    if (auto origin = platform::get_env(variable); origin && !origin->empty())
        address = net::with_origin(address, *origin);
}

} // namespace

ServiceAddresses service_addresses_from_environment() {
    ServiceAddresses addresses;
    if (auto url = platform::get_env("ORVA_YOUTUBE_URL"); url && !url->empty())
        addresses.actions.youtube_base_url = *url;
    override_origin(addresses.gemini_endpoint, "ORVA_GEMINI_URL");
    override_origin(addresses.knowledge.wikipedia_en, "ORVA_WIKIPEDIA_EN_URL");
    override_origin(addresses.knowledge.wikipedia_ms, "ORVA_WIKIPEDIA_MS_URL");
    override_origin(addresses.knowledge.web_search, "ORVA_WEB_SEARCH_URL");
    override_origin(addresses.knowledge.translate, "ORVA_TRANSLATE_URL");
    return addresses;
}

std::optional<std::string> voice_url_from_environment() {
    if (auto url = platform::get_env("ORVA_VOICE_URL"); url && !url->empty())
        return url;
    return std::nullopt;
}

} // namespace orva
