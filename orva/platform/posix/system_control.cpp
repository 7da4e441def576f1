/*
 * Carries out desktop requests by running the system's own command-line programs through run and
 * turning the result into an outcome; the volume keys alone report nothing. Closing programs first
 * takes a snapshot of /proc, widens the named processes to their descendants and hands all the
 * pids to one kill command. Where desktops differ, a list of alternative commands is searched for
 * the first installed one, while locking tries a second program when the first fails.
 */
#include "orva/platform/system_control.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "orva/platform/process.hpp"

namespace orva::platform {
namespace {

using namespace std::chrono_literals;

// Desktop control programs answer at once; a hung one must not hold the assistant forever.
constexpr auto CONTROL_LIMIT = 10s;

// ASCII white space off both ends: the detail of a program that wrote a line.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text of nothing but white space has no first character to keep, and the length below must
    // not be computed from npos.
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The first command whose program is on the search path.
std::optional<std::vector<std::string>> first_present(const std::vector<std::vector<std::string>> &commands) {
    // Only presence on the search path decides: a command that is installed but then fails is not
    // followed by the next one.
    for (const auto &command : commands)
        if (find_executable(command.front()))
            return command;
    return std::nullopt;
}

struct ProcessInfo {
    int pid = 0;
    int parent = 0;
    std::string name; // the kernel's short name, at most 15 bytes
};

// Absent when the file cannot be read, as when the process ended after it was listed.
std::optional<ProcessInfo> read_process(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return std::nullopt;
    // "pid (name) state ppid ..."; the name may hold spaces and parentheses, so take the last ')'.
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size())
        return std::nullopt;
    // With "12 (a) b) S 7 ..." open is 3 and close is 8, so the name is "a) b" and the parent's
    // number starts at index 12.
    ProcessInfo info{pid, 0, stat.substr(open + 1, close - open - 1)};
    const auto rest = stat.substr(close + 4); // skip ") S "
    std::from_chars(rest.data(), rest.data() + rest.size(), info.parent);
    return info;
}

std::vector<ProcessInfo> own_processes() {
    std::vector<ProcessInfo> list;
    DIR *dir = ::opendir("/proc");
    if (!dir)
        return list;
    const auto uid = ::getuid();
    while (const dirent *e = ::readdir(dir)) {
        int pid = 0;
        const std::string_view name(e->d_name);
        // The whole entry name must parse as a positive number, which leaves out entries such as
        // "self" or "meminfo".
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ptr != name.data() + name.size() || pid <= 0)
            continue;
        struct stat st {};
        // A process may end between the listing and this call, so a failed stat skips it. Root
        // sees the processes of every user.
        if (::stat(("/proc/" + std::string(name)).c_str(), &st) != 0 || (uid != 0 && st.st_uid != uid))
            continue;
        if (auto info = read_process(pid))
            list.push_back(std::move(*info));
    }
    ::closedir(dir);
    return list;
}

} // namespace

ControlOutcome close_processes(const std::vector<std::string> &names) {
    std::set<std::string> wanted;
    for (const auto &n : names)
        wanted.insert(n.substr(0, 15)); // the kernel keeps 15 bytes of a name
    // Names and parent links come from this one snapshot, so a process started afterwards is not
    // reached.
    const auto all = own_processes();
    std::multimap<int, int> children;
    for (const auto &p : all)
        children.emplace(p.parent, p.pid);

    // The named processes first, then everything below them, each once.
    std::vector<int> targets;
    // Holds each pid already queued, so a named process that is also a child of another is
    // signalled once and the walk below must end.
    std::set<int> seen;
    const int self = static_cast<int>(::getpid());
    for (const auto &p : all)
        if (wanted.contains(p.name) && p.pid != self && seen.insert(p.pid).second)
            targets.push_back(p.pid);
    if (targets.empty())
        return Outcome::fail(Failure::Missing, 0, names.empty() ? std::string() : names.front());
    // The list grows while it is walked, hence an index, which stays valid when push_back
    // reallocates. If 10 started 11 and 11 started 12, the targets go from 10 to 10, 11, 12.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        auto [from, to] = children.equal_range(targets[i]);
        for (auto it = from; it != to; ++it)
            if (it->second != self && seen.insert(it->second).second)
                targets.push_back(it->second);
    }
    std::vector<std::string> argv{"kill", "-TERM"};
    for (int pid : targets)
        argv.push_back(std::to_string(pid));
    return run(argv, CONTROL_LIMIT).outcome();
}

ControlOutcome schedule_power(PowerAction action, const std::string &minutes) {
    return run({"shutdown", action == PowerAction::Shutdown ? "-h" : "-r", "+" + minutes}).outcome();
}

ControlOutcome cancel_power() {
    return run({"shutdown", "-c"}).outcome();
}

ControlOutcome lock_session() {
    auto first = run({"loginctl", "lock-session"}, CONTROL_LIMIT).outcome();
    if (first.ok())
        return first;
    // Reached when loginctl is not installed, times out or exits with an error.
    auto second = run({"xdg-screensaver", "lock"}, CONTROL_LIMIT).outcome();
    if (second.ok())
        return second;
    const auto a = trimmed(first.detail), b = trimmed(second.detail);
    // When both fail, the second outcome's kind and code are kept but its detail carries both
    // messages, joined by "; " only if neither is empty.
    second.detail = std::string(a) + (a.empty() || b.empty() ? "" : "; ") + std::string(b);
    return second;
}

void press_volume_key(VolumeKey key) {
    // One key press changes the volume by 2 %, as the Windows volume keys do.
    static const std::map<VolumeKey, std::vector<std::vector<std::string>>> commands{
        {VolumeKey::Up,
         {{"wpctl", "set-volume", "@DEFAULT_AUDIO_SINK@", "2%+"},
          {"pactl", "set-sink-volume", "@DEFAULT_SINK@", "+2%"},
          {"amixer", "-q", "set", "Master", "2%+"}}},
        {VolumeKey::Down,
         {{"wpctl", "set-volume", "@DEFAULT_AUDIO_SINK@", "2%-"},
          {"pactl", "set-sink-volume", "@DEFAULT_SINK@", "-2%"},
          {"amixer", "-q", "set", "Master", "2%-"}}},
        {VolumeKey::Mute,
         {{"wpctl", "set-mute", "@DEFAULT_AUDIO_SINK@", "toggle"},
          {"pactl", "set-sink-mute", "@DEFAULT_SINK@", "toggle"},
          {"amixer", "-q", "set", "Master", "toggle"}}},
    };
    // Without an installed mixer program the key press does nothing.
    if (auto command = first_present(commands.at(key)))
        run(*command, CONTROL_LIMIT, {.capture = false});
}

ControlOutcome capture_screen(const std::filesystem::path &file) {
    const auto command = first_present({{"grim", file.string()},
                                        {"gnome-screenshot", "-f", file.string()},
                                        {"import", "-window", "root", file.string()}});
    // The detail lists the programs looked for, so that the caller can tell the user what to
    // install.
    if (!command)
        return Outcome::fail(Failure::Missing, 127, "grim, gnome-screenshot, import");
    return run(*command).outcome();
}

} // namespace orva::platform
