/*
 * Closes programs, schedules or cancels a shutdown, locks the session, presses volume keys and
 * saves a screenshot. Most of it runs a Windows command-line tool and turns its result into an
 * outcome; locking and the keys call the system directly. Where an exit code alone says too
 * little, it is interpreted or checked here.
 */
#include "orva/platform/system_control.hpp"

#include <windows.h>

#include "orva/platform/process.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {
namespace {

// `digits` times 60, in decimal, however long: shutdown.exe judges the value, not us.
std::string times_sixty(const std::string &digits) {
    std::string out;
    unsigned carry = 0;
    // Long multiplication from the last digit; `digits` must hold decimal digits only. For "15":
    // 5*60 = 300 writes 0 and carries 30, 1*60+30 = 90 writes 0 and carries 9, and the rest puts 9
    // in front: "900". Leading zeros go, and an empty text gives "0".
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const unsigned value = static_cast<unsigned>(*it - '0') * 60 + carry;
        out.insert(out.begin(), static_cast<char>('0' + value % 10));
        carry = value / 10;
    }
    for (; carry; carry /= 10)
        out.insert(out.begin(), static_cast<char>('0' + carry % 10));
    const auto first = out.find_first_not_of('0');
    return first == std::string::npos ? "0" : out.substr(first);
}

// A single-quoted PowerShell string.
std::string powershell_quoted(const std::string &text) {
    std::string out = "'";
    for (const char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

} // namespace

// taskkill without /F asks each window to close; /T reaches the processes it started.
ControlOutcome close_processes(const std::vector<std::string> &names) {
    // Without a name, taskkill would have no process to select, so it is not run.
    if (names.empty())
        return Outcome::fail(Failure::Missing, 0, std::string());
    std::vector<std::string> argv{"taskkill"};
    for (const auto &name : names) {
        argv.push_back("/IM");
        argv.push_back(name);
    }
    argv.push_back("/T");
    const auto result = run(argv);
    // 128: no process of that image runs.
    if (result.started && result.exit_code == 128)
        return Outcome::fail(Failure::Missing, 128, result.err);
    return result.outcome();
}

ControlOutcome schedule_power(PowerAction action, const std::string &minutes) {
    // shutdown.exe counts its delay in seconds.
    return run({"shutdown", action == PowerAction::Shutdown ? "/s" : "/r", "/t", times_sixty(minutes)}).outcome();
}

ControlOutcome cancel_power() {
    return run({"shutdown", "/a"}).outcome();
}

ControlOutcome lock_session() {
    if (LockWorkStation())
        return Outcome::success();
    // Read at once, before another call can replace it.
    const DWORD error = GetLastError();
    return Outcome::fail(Failure::System, static_cast<int>(error), win32::error_text(error));
}

void press_volume_key(VolumeKey key) {
    const BYTE code = key == VolumeKey::Up ? VK_VOLUME_UP : key == VolumeKey::Down ? VK_VOLUME_DOWN : VK_VOLUME_MUTE;
    // A press and its release, as from a keyboard; without the release the key would count as held
    // down.
    keybd_event(code, 0, 0, 0);
    keybd_event(code, 0, KEYEVENTF_KEYUP, 0);
}

ControlOutcome capture_screen(const std::filesystem::path &file) {
    const std::string script = "Add-Type -AssemblyName System.Windows.Forms,System.Drawing;"
                               "$b=[System.Windows.Forms.Screen]::PrimaryScreen.Bounds;"
                               "$i=New-Object System.Drawing.Bitmap $b.Width,$b.Height;"
                               "$g=[System.Drawing.Graphics]::FromImage($i);"
                               "$g.CopyFromScreen($b.Location,[System.Drawing.Point]::Empty,$b.Size);"
                               "$i.Save(" +
                               powershell_quoted(win32::path_utf8(file)) +
                               ",[System.Drawing.Imaging.ImageFormat]::Png);$g.Dispose();$i.Dispose()";
    auto result = run({powershell_program(), "-NoProfile", "-NonInteractive", "-Command", script}).outcome();
    // A failing method call does not stop a -Command script, and the Dispose calls after it can
    // still make PowerShell exit with 0. So the file itself is looked for.
    if (result.ok() && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return Outcome::fail(Failure::Refused, 1, "PowerShell saved no image");
    return result;
}

} // namespace orva::platform
