#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orva/platform/outcome.hpp"

namespace orva::platform {

// What a child left behind. Output is raw bytes; decoding is the caller's business.
struct ProcessOutput {
    // The exit status; a child ended by a signal reports 128 + the signal number, as shells do.
    int exit_code = -1;
    // The time limit passed and the child's process group was killed.
    bool timed_out = false;
    std::string out;
    std::string err;
};

struct ProcessOptions {
    // false: standard output and error go to /dev/null.
    bool capture = true;
    // Bytes kept per stream; the rest is drained and dropped.
    std::size_t max_capture_bytes = std::numeric_limits<std::size_t>::max();
    // Standard input reads this file; empty: standard input is closed.
    std::filesystem::path input = {};
    // Variables the caller hands this child on purpose, set on top of the inherited
    // environment (which never holds the withheld ones; see child_environment.hpp).
    std::vector<std::pair<std::string, std::string>> environment = {};
};

// Text for the system's command shell, kept as the user typed it. Each platform renders it for
// its own shell: /bin/sh -c TEXT here; on Windows cmd.exe /d /s /c TEXT as a raw command line,
// since cmd.exe does not split its command line by the usual argument rules.
struct ShellCommand {
    std::string text;
};

// One child process, started from an argument vector (never a shell line) with standard input
// closed. Its standard output and standard error are captured separately and drained together,
// so a talkative child never stalls on a full pipe. The child leads its own process group, and
// kill/terminate/time-outs reach the whole group, so nothing it started lingers on our pipes.
// Destroying a Process that still runs kills its group and reaps it.
class Process {
  public:
    using Options = ProcessOptions;

    // Starts argv[0], looked up on PATH when it has no slash. When it cannot start, the outcome
    // says why (Failure::NotStarted; the detail reads e.g. "No such file or directory: pwsh").
    static Valued<Process> start(const std::vector<std::string> &argv, Options options = {});
    // Starts the system's command shell on `command`.
    static Valued<Process> start_shell(const ShellCommand &command, Options options = {});

    // Starts argv in a session of its own with every stream on /dev/null, so it outlives us and
    // never writes into our terminal. Reaped in the background.
    static Outcome start_detached(const std::vector<std::string> &argv);

    Process(Process &&other) noexcept;
    Process &operator=(Process &&other) noexcept;
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;
    ~Process();

    // Drains both streams until the child exits. When `limit` passes first, kills the group and
    // returns with timed_out set. Output that grandchildren write after the child exits is not
    // waited for.
    ProcessOutput wait(std::optional<std::chrono::milliseconds> limit = std::nullopt);

    // Whether the child has not exited yet (reaps it when it has).
    bool running();
    // Asks / forces the child's whole process group to end; no effect once it has been reaped.
    void terminate();
    void kill();

    int pid() const;

  private:
    struct Impl;
    explicit Process(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Kills the process group of every child started through Process that has not been reaped
// yet (detached starts are not among them), for a front end that goes away while a command
// still waits on its child. Returns how many groups it signalled.
std::size_t end_running_children();

// Start, wait and collect in one call.
struct RunResult {
    bool started = false;
    std::string start_error; // the system's description when the start failed
    bool timed_out = false;
    int exit_code = -1;
    std::string out;
    std::string err;

    bool ok() const { return started && !timed_out && exit_code == 0; }
    // Not started (127), timed out (124), refused with a non-zero exit and its error text, or
    // success: the codes are the shell's.
    Outcome outcome() const;
};
RunResult run(const std::vector<std::string> &argv, std::optional<std::chrono::milliseconds> limit = std::nullopt,
              Process::Options options = {});
RunResult run_shell(const ShellCommand &command, std::optional<std::chrono::milliseconds> limit = std::nullopt,
                    Process::Options options = {});

// The executable that `name` would start: a name with a slash is taken as a path; otherwise the
// first executable regular file of that name in the PATH folders. Absent when there is none.
std::optional<std::filesystem::path> find_executable(std::string_view name);

// The PowerShell program: "pwsh" (PowerShell 7) here, powershell.exe on Windows.
std::string powershell_program();

} // namespace orva::platform
