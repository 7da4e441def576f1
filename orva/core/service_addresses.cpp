/*
 * Reads optional service addresses from environment variables. An unset or empty variable counts
 * as absent: the default YouTube address stays, and no voice address is returned.
 */
#include "orva/core/service_addresses.hpp"

#include "orva/platform/environment.hpp"

namespace orva {

ActionsConfig actions_config_from_environment() {
    ActionsConfig config;
    if (auto url = platform::get_env("ORVA_YOUTUBE_URL"); url && !url->empty())
        config.youtube_base_url = *url;
    return config;
}

std::optional<std::string> voice_url_from_environment() {
    if (auto url = platform::get_env("ORVA_VOICE_URL"); url && !url->empty())
        return url;
    return std::nullopt;
}

} // namespace orva
