#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "orva/platform/outcome.hpp"

namespace orva::platform {

// What a control program left behind: its failure kind, exit status and standard error (or
// the reason it could not start), not trimmed.
using ControlOutcome = Outcome;

// Asks every process of this user with one of `names`, and every process below them, to close,
// the graceful way (SIGTERM on Linux through `kill`, taskkill without /F on Windows). Not ok when
// no such process runs or the request was refused.
ControlOutcome close_processes(const std::vector<std::string> &names);

enum class PowerAction { Shutdown, Restart };
// Schedules the shutdown or restart `minutes` from now ("0": now) and waits for the answer.
// `minutes` is a whole number in ASCII digits, passed on exactly: a value the system's program
// cannot take is its refusal to report, never a silent clamp.
ControlOutcome schedule_power(PowerAction action, const std::string &minutes);
// Cancels a scheduled shutdown or restart.
ControlOutcome cancel_power();

// Locks the user's session.
ControlOutcome lock_session();

enum class VolumeKey { Up, Down, Mute };
// One press of the volume key: one step up or down, or mute toggled.
void press_volume_key(VolumeKey key);

// Saves an image of the whole screen as PNG at `file`. Failure::Missing when no capture tool
// is installed.
ControlOutcome capture_screen(const std::filesystem::path &file);

} // namespace orva::platform
