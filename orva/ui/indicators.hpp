#pragma once

#include <QString>

#include <nlohmann/json.hpp>

class QDateTime;

namespace orva {

// "05 Mar 2025  •  14:07:09": English month names whatever the user's locale.
QString format_clock(const QDateTime &when);

// The telemetry card's values from a system status data map. The memory and disk texts
// throw when a value is of a kind that cannot be shown; the card then keeps its old text.
QString telemetry_ram_text(const nlohmann::ordered_json &data);
QString telemetry_disk_text(const nlohmann::ordered_json &data);
QString telemetry_cpu_text(unsigned logical_processors);

} // namespace orva
