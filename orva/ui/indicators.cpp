/*
 * Turns system status data into short display texts and keeps the orb, the clock and the telemetry
 * card moving. Three refresh methods each do their work and then start their own timer again, so
 * the next interval counts from the end of the work. The text functions touch no widget and report
 * unusable data by throwing; the card refresh catches that, so its cycle goes on.
 */
#include "orva/ui/indicators.hpp"

#include <QDateTime>
#include <QLabel>
#include <QLocale>

#include <stdexcept>
#include <thread>

#include "orva/ui/app.hpp"
#include "orva/ui/orb.hpp"

namespace orva {
namespace {

constexpr int ORB_PERIOD_MS = 45;
constexpr int CLOCK_PERIOD_MS = 1000;
constexpr int TELEMETRY_PERIOD_MS = 12000;
// Phase added per tick: at 45 ms a tick, about 1.2 per second idle and 2.9 busy.
constexpr double ORB_STEP_IDLE = 0.055;
constexpr double ORB_STEP_BUSY = 0.13;

// Returns its own argument, so the result lives only as long as the caller's data.
const nlohmann::ordered_json &checked_map(const nlohmann::ordered_json &data) {
    if (!data.is_object())
        throw std::invalid_argument("system status data is not a map");
    return data;
}

} // namespace

QString format_clock(const QDateTime &when) {
    return QLocale::c().toString(when, QStringLiteral("dd MMM yyyy  \u2022  HH:mm:ss"));
}

QString telemetry_ram_text(const nlohmann::ordered_json &data) {
    const auto &map = checked_map(data);
    const auto it = map.find("ram");
    if (it == map.end())
        return QStringLiteral("--%");
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()) + QLatin1Char('%');
    // dump() keeps the JSON spelling: 42 gives "42%", 42.5 gives "42.5%". A null value reaches the
    // throw below.
    if (it->is_number())
        return QString::fromStdString(it->dump()) + QLatin1Char('%');
    throw std::invalid_argument("memory load is not a number");
}

QString telemetry_disk_text(const nlohmann::ordered_json &data) {
    const auto &map = checked_map(data);
    const auto it = map.find("disk_free");
    double gigabytes = 0.0;
    // Without the key the text is "0.0 GB", not a placeholder.
    if (it != map.end()) {
        if (!it->is_number())
            throw std::invalid_argument("free disk space is not a number");
        gigabytes = it->get<double>();
    }
    return QString::number(gigabytes, 'f', 1) + QStringLiteral(" GB");
}

QString telemetry_cpu_text(unsigned logical_processors) {
    // The standard library reports 0 when the count is unknown.
    return logical_processors == 0 ? QStringLiteral("--") : QString::number(logical_processors);
}

void ORVAApp::_animate() {
    // The phase accumulates, so a change of `busy` alters the speed without a jump.
    orb_phase += busy ? ORB_STEP_BUSY : ORB_STEP_IDLE;
    orb->show_phase(orb_phase);
    orb_timer_.start(ORB_PERIOD_MS);
}

void ORVAApp::_update_clock() {
    clock_label->setText(format_clock(QDateTime::currentDateTime()));
    clock_timer_.start(CLOCK_PERIOD_MS);
}

void ORVAApp::_update_system_card() {
    // Each value is set as soon as it is known; a failure leaves the later ones as they were.
    try {
        if (!parts_.system_status || !core)
            throw std::logic_error("no system status source");
        const ActionResult result = parts_.system_status(*core);
        // A result without data becomes an empty map, which the text functions accept.
        const auto data = result.data.value_or(nlohmann::ordered_json::object());
        ram_value->setText(telemetry_ram_text(data));
        disk_value->setText(telemetry_disk_text(data));
        cpu_value->setText(telemetry_cpu_text(std::thread::hardware_concurrency()));
    } catch (...) {
        // The card is only a display: a failed refresh waits for the next one.
    }
    // Outside the try, so a failed refresh is still followed by another.
    telemetry_timer_.start(TELEMETRY_PERIOD_MS);
}

} // namespace orva
