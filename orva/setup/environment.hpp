#pragma once

#include <optional>
#include <string>

#include "orva/core/service_addresses.hpp"

namespace orva {

// ORVA_*_URL environment variables point the outside services at other servers (local fakes,
// mirrors); each holds an origin that replaces the public service's scheme, host and port.
// An unset or empty variable keeps the public address.
ServiceAddresses service_addresses_from_environment();
// ORVA_VOICE_URL: the online voice's origin (wss://host:port, or ws://host:port on loopback).
std::optional<std::string> voice_url_from_environment();

} // namespace orva
