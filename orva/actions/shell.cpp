// Running PowerShell or CMD text that the user has confirmed.
#include <algorithm>
#include <chrono>
#include <vector>

#include "orva/actions/windows_actions.hpp"
#include "orva/platform/process.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

constexpr int MIN_LIMIT_S = 1;
constexpr int MAX_LIMIT_S = 600;
// Only the first 5000 characters are ever shown; keeping more than this of a flood would only
// cost memory. The rest is still drained so the child never blocks.
constexpr std::size_t CAPTURE_BYTES = 4u << 20;

// `name` is the shell as the messages call it.
platform::Valued<platform::Process> start(const std::vector<std::string> &argv, platform::ProcessOptions options) {
    return platform::Process::start(argv, options);
}
platform::Valued<platform::Process> start(const platform::ShellCommand &command, platform::ProcessOptions options) {
    return platform::Process::start_shell(command, options);
}

// Windows programs end their lines with CR LF; the chat, the voice and the audit log take LF.
std::string unix_line_ends(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

template <typename Command>
ActionResult run_text(const std::string &name, const Command &command, int timeout_seconds) {
    const int limit = std::clamp(timeout_seconds, MIN_LIMIT_S, MAX_LIMIT_S);
    platform::ProcessOptions options;
    options.max_capture_bytes = CAPTURE_BYTES;
    auto process = start(command, options);
    if (!process)
        return ActionResult::fail(name + " gagal dimulakan: " + process.detail);
    auto output = process->wait(std::chrono::seconds(limit));
    if (output.timed_out)
        return ActionResult::fail("Arahan " + name + " dihentikan selepas " + std::to_string(limit) + " saat.");

    const auto out = WindowsActions::_clean_process_output(unix_line_ends(text::decode_lossy(output.out)));
    const auto err = WindowsActions::_clean_process_output(unix_line_ends(text::decode_lossy(output.err)));
    const std::string details = !out.empty() ? out : !err.empty() ? err : "Arahan selesai tanpa output.";
    if (output.exit_code == 0)
        return ActionResult::ok("Arahan " + name + " berjaya.\n" + details);
    return ActionResult::fail("Arahan " + name + " gagal (kod " + std::to_string(output.exit_code) + ").\n" + details);
}

} // namespace

ActionResult WindowsActions::run_powershell(std::string_view script, int timeout_seconds) {
    const std::string text(orva::text::trim(script));
    if (text.empty())
        return ActionResult::fail("Arahan PowerShell kosong.");
    // Where PowerShell is not installed the start fails with the system's usual reason.
    const std::vector<std::string> argv{platform::powershell_program(),
                                        "-NoLogo",
                                        "-NoProfile",
                                        "-NonInteractive",
                                        "-ExecutionPolicy",
                                        "Bypass",
                                        "-Command",
                                        text};
    return run_text("PowerShell", argv, timeout_seconds);
}

ActionResult WindowsActions::run_cmd(std::string_view command, int timeout_seconds) {
    const std::string text(orva::text::trim(command));
    if (text.empty())
        return ActionResult::fail("Arahan CMD kosong.");
    return run_text("CMD", platform::ShellCommand{text}, timeout_seconds);
}

std::string WindowsActions::_clean_process_output(std::string_view value, std::size_t limit) {
    const auto trimmed = orva::text::trim(value);
    if (orva::text::length(trimmed) <= limit)
        return std::string(trimmed);
    return std::string(orva::text::prefix(trimmed, limit)) + "\n... output dipendekkan oleh ORVA.";
}

} // namespace orva
