#include "orva/core/service_addresses.hpp"

#include "orva/platform/environment.hpp"

namespace orva {

ActionsConfig actions_config_from_environment() {
    ActionsConfig config;
    if (auto url = platform::get_env("ORVA_YOUTUBE_URL"); url && !url->empty())
        config.youtube_base_url = *url;
    return config;
}

} // namespace orva
