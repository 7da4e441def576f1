#pragma once

#include <optional>
#include <string>

#include "orva/actions/windows_actions.hpp"

namespace orva {

// ORVA_*_URL environment variables point the outside services at other servers (local fakes,
// mirrors); an unset or empty variable keeps the public address. Both front ends read them.
ActionsConfig actions_config_from_environment();
// ORVA_VOICE_URL: the online voice's origin (wss://host:port, or ws://host:port on loopback).
std::optional<std::string> voice_url_from_environment();

} // namespace orva
