/*
 * Runs the CLI as a child on a pseudo-terminal and drives it through the master side. pump is the
 * one place that reads: it appends to output_, and the waits call it in a loop until their text,
 * the terminal mode or the exit turns up. consumed_ marks how far the text waits have matched, and
 * status_ is set once the child has been reaped. A program blocks when nobody reads its terminal,
 * so the waits keep pumping even when they look for something other than text.
 */
#include "tests/support/pty_session.hpp"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <stdexcept>
#include <thread>

#include "orva/database/database.hpp"

extern char **environ;

namespace orva::test {

PtySession::PtySession(const CliRun &run, const std::filesystem::path &working_dir) {
    // Later assignments win: the inherited variables, then TERM, then those of the run, which may
    // therefore replace TERM too.
    std::map<std::string, std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (const auto eq = entry.find('='); eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    env["TERM"] = "xterm";
    for (const auto &[k, v] : run.environment)
        env[k] = v;
    // These strings own the bytes that the child's argv and envp point to, so they must live until
    // execve.
    std::vector<std::string> entries;
    for (const auto &[k, v] : env)
        entries.push_back(k + "=" + v);
    std::vector<std::string> args{ORVA_CLI_PATH, "--project-root", run.project_root.string(), "--data-root",
                                  run.data_root.string()};
    args.insert(args.end(), run.arguments.begin(), run.arguments.end());

    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ < 0)
        throw std::runtime_error("forkpty failed");
    if (child_ == 0) {
        // _exit leaves without running the exit handlers or flushing the stdio buffers copied from
        // the test process. Status 126 means the folder could not be entered, 127 that the program
        // could not be started.
        if (!working_dir.empty() && chdir(working_dir.c_str()) != 0)
            _exit(126);
        std::vector<char *> argv, envp;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto &e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
}

PtySession::~PtySession() {
    // Once status_ is set the child has been reaped and its pid may belong to another process, so
    // it must not be signalled. Otherwise the waitpid after the kill keeps a zombie from staying
    // behind.
    if (!status_) {
        kill(child_, SIGKILL);
        int status = 0;
        waitpid(child_, &status, 0);
    }
    close(master_);
}

void PtySession::send(std::string_view bytes) {
    // A write may take only part of the bytes; the rest goes round again.
    while (!bytes.empty()) {
        const auto n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("writing to the terminal failed");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

int PtySession::pump(std::chrono::steady_clock::time_point deadline) {
    if (closed_)
        return -1;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd fd{master_, POLLIN, 0};
    // A deadline already past becomes a timeout of 0, which only looks; a negative one would make
    // poll wait without end. A poll that fails or is interrupted counts as nothing read, and the
    // callers check their own deadlines.
    if (poll(&fd, 1, static_cast<int>(std::max<long long>(0, left.count()))) <= 0)
        return 0;
    char buffer[4096];
    const auto n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
        output_.append(buffer, static_cast<std::size_t>(n));
        return static_cast<int>(n);
    }
    if (n < 0 && errno == EINTR)
        return 0;
    // EIO: the program closed its side of the terminal, which it does by ending.
    closed_ = true;
    return -1;
}

bool PtySession::wait_for(std::string_view text, std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // The search starts at consumed_ again after every read, so a text that arrives split over
        // two reads is still found. It comes before the deadline check, so output already held can
        // match even with a deadline of 0.
        if (const auto at = output_.find(text, consumed_); at != std::string::npos) {
            consumed_ = at + text.size();
            return true;
        }
        if (std::chrono::steady_clock::now() >= until || pump(until) < 0)
            return false;
    }
}

bool PtySession::wait_for_prompt(std::chrono::milliseconds deadline) {
    // One end time covers both the prompt and the mode change.
    const auto until = std::chrono::steady_clock::now() + deadline;
    if (!wait_for("> ", deadline))
        return false;
    // Nothing announces a change of terminal mode; look at it until it comes.
    for (;;) {
        termios mode{};
        if (tcgetattr(master_, &mode) == 0 && !(mode.c_lflag & ICANON))
            return true;
        // The pump of at most 1 ms paces this loop and keeps reading what the program writes
        // meanwhile.
        if (std::chrono::steady_clock::now() >= until ||
            pump(std::chrono::steady_clock::now() + std::chrono::milliseconds(1)) < 0)
            return false;
    }
}

bool PtySession::type_line(std::string_view line) {
    if (!wait_for_prompt())
        return false;
    send(line);
    send(keys::ENTER);
    return true;
}

// The value is the status word from waitpid, not the bare exit code: on Linux an exit with 3 gives
// 768, which WEXITSTATUS turns back into 3. A second call finds status_ set and does not wait
// again.
std::optional<int> PtySession::wait_exit(std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!status_) {
        int status = 0;
        if (waitpid(child_, &status, WNOHANG) == child_) {
            status_ = status;
            break;
        }
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        // Reading keeps the program from blocking on a full terminal; once the terminal is
        // closed only its exit is left, which no descriptor announces.
        if (pump(std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(20))) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Output written just before the exit may still be in the terminal. A deadline of now takes
    // what is there without waiting.
    while (pump(std::chrono::steady_clock::now()) > 0) {
    }
    return status_;
}

// A data root without a database file gives an empty list, and no database is opened.
std::vector<std::string> stored_user_lines(const std::filesystem::path &data_root) {
    const auto file = data_root / "database" / "orva.db";
    std::vector<std::string> lines;
    if (!std::filesystem::exists(file))
        return lines;
    for (const auto &row : ORVADatabase(file).recent_messages(1000)) {
        if (row.role == "user")
            lines.push_back(row.content);
    }
    return lines;
}

} // namespace orva::test
