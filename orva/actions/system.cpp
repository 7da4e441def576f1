// System status, screenshots, access level, power, lock and volume.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "orva/actions/failure_text.hpp"
#include "orva/actions/windows_actions.hpp"
#include "orva/platform/clock.hpp"
#include "orva/platform/environment.hpp"
#include "orva/platform/files.hpp"
#include "orva/platform/folders.hpp"
#include "orva/platform/system_control.hpp"
#include "orva/platform/system_info.hpp"
#include "orva/text/numbers.hpp"
#include "orva/text/path.hpp"
#include "orva/text/quotes.hpp"
#include "orva/text/utf8.hpp"

namespace fs = std::filesystem;

namespace orva {
namespace {

// Bytes in one binary gigabyte. The status text labels the quotient "GB", so a disk of
// 500,000,000,000 bytes is shown as 465.7 GB.
constexpr double GIB = 1073741824.0;

// Claims a new file name in `folder` for this second: "ORVA-STAMP.png", else "ORVA-STAMP-2.png", ...
// Creating the file exclusively makes the claim safe against a second screenshot racing us.
std::optional<fs::path> claim_screenshot_file(const fs::path &folder) {
    // Taken once, before the loop, so every try shares the same second and only the number after
    // it changes.
    const auto stem = "ORVA-" + platform::local_time_text("%Y%m%d-%H%M%S");
    // At most 999 names are tried: the first has no number, the second ends in "-2" and the last
    // in "-999".
    for (int n = 1; n < 1000; ++n) {
        const auto file = folder / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".png");
        const auto error = platform::create_new_file(file);
        if (!error)
            return file;
        // Only a name that is already taken is worth another number. Any other error, such as a
        // folder that cannot be written to, would meet the next name as well, so the search ends
        // at once.
        if (error != std::errc::file_exists)
            return std::nullopt;
    }
    return std::nullopt;
}

// Compares text, not a number, because minutes stay decimal text all the way to the system. "0"
// reads "sekarang" and "5" reads "dalam 5 minit".
std::string scheduled_when(const std::string &minutes) {
    return minutes == "0" ? "sekarang" : "dalam " + minutes + " minit";
}

// Typed minutes as an exact whole number; anything below zero is now.
std::string minutes_text(std::string_view typed) {
    // The sign is tested first, so "-5" becomes "0" and never reaches the number parser.
    return typed.starts_with('-') ? "0" : text::whole_number_text(typed);
}

// Shutdown and restart differ only in what the system is asked and the word the reply uses;
// either one is cancelled by the same typed command.
ActionResult schedule(platform::PowerAction action, std::string_view typed_minutes) {
    const bool restart = action == platform::PowerAction::Restart;
    // The same normalised text goes to the system and into the reply, so the two cannot disagree
    // about the delay.
    const auto minutes = minutes_text(typed_minutes);
    if (!platform::schedule_power(action, minutes).ok())
        return ActionResult::fail(restart ? "Restart gagal dijadualkan." : "Shutdown gagal dijadualkan.");
    return ActionResult::ok("Arahan " + std::string(restart ? "restart" : "shutdown") + " dijadualkan " +
                            scheduled_when(minutes) + ". Taip " + text::quoted("batal shutdown") +
                            " untuk membatalkan.");
}

} // namespace

// The storage figures are those of the volume that holds the home folder, not a sum over all
// drives. The message rounds them to one decimal, while the data keeps the unrounded free figure.
ActionResult WindowsActions::system_status() {
    const int ram = platform::memory_load_percent();
    const auto disk = platform::disk_space(platform::home_dir());
    const double free_gib = static_cast<double>(disk.free_bytes) / GIB;
    const double total_gib = static_cast<double>(disk.total_bytes) / GIB;
    auto result = ActionResult::ok("Status sistem: RAM digunakan " + std::to_string(ram) + "%. Storan bebas " +
                                   text::one_decimal(free_gib) + " GB daripada " + text::one_decimal(total_gib) +
                                   " GB. Sistem " + platform::os_name() + " " + platform::os_release() + ", " +
                                   std::to_string(platform::logical_cpu_count()) + " logical CPU.");
    result.data = nlohmann::ordered_json{{"ram", ram}, {"disk_free", free_gib}};
    return result;
}

// Claims the file name first and lets the capture write into that file. From the claim onwards,
// each way out must either report the file or remove it, or an empty PNG would stay behind.
ActionResult WindowsActions::screenshot() {
    const auto folder = platform::user_folder(platform::UserFolder::Pictures) / "ORVA Screenshots";
    fs::create_directories(folder); // a failure here reaches the core, which reports it
    const auto file = claim_screenshot_file(folder);
    if (!file)
        return ActionResult::fail("Screenshot gagal: tidak dapat mencipta fail dalam " + text::utf8(folder));
    const auto captured = platform::capture_screen(*file);
    std::error_code ec;
    // The claimed file starts out empty, so the size test catches a capture that reports success
    // but wrote nothing. The error code must be checked too: on failure file_size returns the
    // largest possible value, which would pass as greater than zero.
    if (captured.ok() && fs::file_size(*file, ec) > 0 && !ec) {
        auto result = ActionResult::ok_at("Screenshot disimpan di ", text::utf8(*file));
        result.data = nlohmann::ordered_json{{"path", text::utf8(*file)}};
        return result;
    }
    // Runs before both failure replies. The error code overload keeps a failed removal from
    // throwing and hiding the reason the capture failed.
    fs::remove(*file, ec); // only the empty file we claimed
    if (captured.failure == platform::Failure::Missing)
        return ActionResult::fail("Screenshot gagal: tiada alat tangkapan skrin ditemui (" + captured.detail + ")");
    return ActionResult::fail("Screenshot gagal: " + failure_reason(captured));
}

bool WindowsActions::is_admin() {
    return platform::is_elevated();
}

ActionResult WindowsActions::access_status() {
    std::string drives;
    for (const auto &drive : available_drives()) {
        // The separator goes in front of each drive but the first, so there is no trailing comma,
        // and no drives at all leave an empty string.
        if (!drives.empty())
            drives += ", ";
        drives += text::utf8(drive);
    }
    const bool admin = is_admin();
    auto result = ActionResult::ok("Akses ORVA: " + std::string(admin ? "Administrator" : "pengguna Windows biasa") +
                                   ". Pemacu yang boleh dilihat: " + drives);
    // "drives" is the same joined string the message shows, not an array.
    result.data = nlohmann::ordered_json{{"admin", admin}, {"drives", drives}};
    return result;
}

// Goes through decimal text so both overloads share one path: -3 becomes "-3", which is then
// scheduled as "0", meaning now. The string argument selects the text overload, so this does not
// call itself.
ActionResult WindowsActions::shutdown(int minutes) {
    return shutdown(std::to_string(minutes));
}

ActionResult WindowsActions::shutdown(std::string_view typed_minutes) {
    return schedule(platform::PowerAction::Shutdown, typed_minutes);
}

ActionResult WindowsActions::restart(int minutes) {
    return restart(std::to_string(minutes));
}

ActionResult WindowsActions::restart(std::string_view typed_minutes) {
    return schedule(platform::PowerAction::Restart, typed_minutes);
}

// A pending restart is cancelled here too. The reply to a failure is fixed and leaves out the
// system's own reason.
ActionResult WindowsActions::cancel_shutdown() {
    if (!platform::cancel_power().ok())
        return ActionResult::fail("Tiada shutdown aktif untuk dibatalkan.");
    return ActionResult::ok("Jadual shutdown dibatalkan.");
}

ActionResult WindowsActions::lock_pc() {
    const auto locked = platform::lock_session();
    if (!locked.ok())
        return ActionResult::fail("Komputer tidak dapat dikunci: " + failure_reason(locked));
    return ActionResult::ok("Komputer telah dikunci.");
}

ActionResult WindowsActions::volume(VolumeChange change, int steps) {
    struct Key {
        VolumeChange change;
        platform::VolumeKey key;
        std::string_view label;
    };
    // Each VolumeChange value needs a row here, because the lookup below uses its result directly.
    // A new value must be added to the table at the same time.
    static constexpr Key KEYS[] = {
        {VolumeChange::Up, platform::VolumeKey::Up, "dinaikkan"},
        {VolumeChange::Down, platform::VolumeKey::Down, "diturunkan"},
        {VolumeChange::Mute, platform::VolumeKey::Mute, "mute/unmute"},
    };
    const auto key = std::ranges::find(KEYS, change, &Key::change);
    // Mute is a toggle, so a second press would undo the first; it is pressed once whatever steps
    // says. For the others, 0 or less becomes 1 and 50 becomes 20.
    const int repeats = key->key == platform::VolumeKey::Mute ? 1 : std::clamp(steps, 1, 20);
    for (int i = 0; i < repeats; ++i) {
        platform::press_volume_key(key->key);
        // The pause follows every press and blocks the caller, so 20 steps take at least 600 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return ActionResult::ok("Volume telah " + std::string(key->label) + ".");
}

} // namespace orva
