/*
 * Starts child programs with posix_spawn, collects their output and exit status, and ends them as
 * whole process groups. Process::start makes the child leader of its own group and lists it in
 * LiveGroups; wait polls the output pipes and the pidfd until reap collects the child, and
 * dropping a Process kills and reaps one still running. Signals are sent only before reaping,
 * because the kernel may reuse the number afterwards. Detached children stay outside all of this:
 * they get their own session and a thread that reaps them.
 */
#include "orva/platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "orva/platform/child_environment.hpp"
#include "orva/platform/environment.hpp"

namespace orva::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string describe(int error, std::string_view program) {
    return std::generic_category().message(error) + ": " + std::string(program);
}

void close_fd(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A pidfd becomes readable when the process exits, which lets wait() poll for it beside the pipes.
// The result is -1 on failure or where the headers lack the call, and wait() then looks again at
// short intervals.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd < 0 ? -1 : static_cast<int>(fd);
#else
    (void)pid;
    return -1;
#endif
}

// Owns the spawn attributes and file actions for one start.
class SpawnSetup {
  public:
    SpawnSetup() {
        posix_spawnattr_init(&attr_);
        posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attr_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // The child starts with an empty signal mask and default dispositions, whatever we ignore.
    void reset_signals(short extra_flags, pid_t group) {
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int s :
             {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU})
            sigaddset(&defaults, s);
        // Ignored signals stay ignored across exec, unlike handled ones, so without this a child
        // would inherit, say, an ignored SIGPIPE.
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        if (extra_flags & POSIX_SPAWN_SETPGROUP)
            posix_spawnattr_setpgroup(&attr_, group);
        posix_spawnattr_setflags(&attr_,
                                 static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra_flags));
    }
    void open_null(int fd, int mode) { open_file(fd, "/dev/null", mode); }
    void open_file(int fd, const char *path, int mode) {
        posix_spawn_file_actions_addopen(&actions_, fd, path, mode, 0);
    }
    // dup2 leaves the copy without close-on-exec, so the child keeps `to` while an O_CLOEXEC
    // original goes away at exec.
    void dup_to(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }

    // 0 on success, else the error number.
    int spawn(pid_t &pid, const std::vector<std::string> &argv,
              const std::vector<std::pair<std::string, std::string>> &set_environment = {}) {
        // args and entries only point into argv and environment, so those strings must stay alive
        // and unchanged until posix_spawnp returns. A null pointer ends each array.
        std::vector<char *> args;
        args.reserve(argv.size() + 1);
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        const auto environment = child_environment(set_environment);
        std::vector<char *> entries;
        entries.reserve(environment.size() + 1);
        for (const auto &e : environment)
            entries.push_back(const_cast<char *>(e.c_str()));
        entries.push_back(nullptr);
        return posix_spawnp(&pid, args[0], &actions_, &attr_, args.data(), entries.data());
    }

  private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

void append_capped(std::string &into, const char *data, std::size_t n, std::size_t cap) {
    if (into.size() >= cap)
        return;
    // With a cap of 10 and 8 bytes held, a read of 5 adds 2; the guard above keeps the subtraction
    // from wrapping around.
    into.append(data, std::min(n, cap - into.size()));
}

// The process groups of children started here and not reaped yet. Reaping and signalling
// from this list both hold its lock, so a number is never signalled after it was reaped and
// could have been given to someone else.
struct LiveGroups {
    std::mutex lock;
    std::set<pid_t> leaders;
};

LiveGroups &live_groups() {
    static LiveGroups *groups = new LiveGroups; // never destroyed: children may outlive main
    return *groups;
}

} // namespace

struct Process::Impl {
    // Also the number of the child's process group; -1 before a start and after release().
    int pid = -1;
    int pidfd = -1;
    int out_fd = -1;
    int err_fd = -1;
    // Once true, pid must not be signalled or waited for again.
    bool reaped = false;
    int status = 0;
    // Applies to each stream separately. Output past it is still read and dropped, so the child
    // does not block on a full pipe.
    std::size_t max_capture_bytes = std::numeric_limits<std::size_t>::max();
    ProcessOutput collected;

    ~Impl() { release(); }
    void signal_group(int signal) const;
    bool reap(bool block);
    void close_fds();
    void release();
};

Process::Process(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Valued<Process> Process::start(const std::vector<std::string> &argv, Options options) {
    auto fail = [&](int err) {
        return Valued<Process>::failed(Outcome::fail(
            Failure::NotStarted, err, describe(err, argv.empty() ? std::string_view() : std::string_view(argv[0]))));
    };
    if (argv.empty() || argv[0].empty())
        return fail(ENOENT);

    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    auto close_pipes = [&] {
        for (int *fd : {&out_pipe[0], &out_pipe[1], &err_pipe[0], &err_pipe[1]})
            close_fd(*fd);
    };
    SpawnSetup setup;
    // Group 0 makes the child leader of a new group numbered like its pid, which is what lets
    // kill(-pid) reach its descendants in that group.
    setup.reset_signals(POSIX_SPAWN_SETPGROUP, 0);
    if (options.input.empty())
        setup.open_null(STDIN_FILENO, O_RDONLY);
    else
        setup.open_file(STDIN_FILENO, options.input.c_str(), O_RDONLY);
    if (options.capture) {
        // Close-on-exec keeps these ends out of children that other threads start meanwhile; a
        // write end held there would delay end of file.
        if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
            const int err = errno;
            close_pipes();
            return fail(err);
        }
        setup.dup_to(out_pipe[1], STDOUT_FILENO);
        setup.dup_to(err_pipe[1], STDERR_FILENO);
    } else {
        setup.open_null(STDOUT_FILENO, O_WRONLY);
        setup.open_null(STDERR_FILENO, O_WRONLY);
    }

    pid_t pid = -1;
    {
        // Listed in the same breath as it starts: a stop request that ends the running children
        // from another thread must never miss one that was just started.
        auto &groups = live_groups();
        std::lock_guard registry(groups.lock);
        if (const int err = setup.spawn(pid, argv, options.environment); err != 0) {
            close_pipes();
            return fail(err);
        }
        groups.leaders.insert(pid);
    }
    // The child has its own copies of the write ends. While ours stayed open, reading would never
    // reach end of file.
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);
    auto impl = std::make_unique<Impl>();
    impl->pid = pid;
    impl->pidfd = open_pidfd(pid);
    impl->out_fd = out_pipe[0];
    impl->err_fd = err_pipe[0];
    impl->max_capture_bytes = options.max_capture_bytes;
    // drain() reads until EAGAIN, so a blocking descriptor could hang wait() past its limit.
    for (int fd : {impl->out_fd, impl->err_fd})
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return Valued<Process>::of(Process(std::move(impl)));
}

Valued<Process> Process::start_shell(const ShellCommand &command, Options options) {
    return start({"/bin/sh", "-c", command.text}, options);
}

Outcome Process::start_detached(const std::vector<std::string> &argv) {
    if (argv.empty() || argv[0].empty())
        return Outcome::fail(Failure::NotStarted, ENOENT, describe(ENOENT, ""));
    SpawnSetup setup;
    // A new session cuts the child off from our terminal and process group. It is not listed in
    // LiveGroups, so end_running_children() passes it by.
    setup.reset_signals(POSIX_SPAWN_SETSID, 0);
    setup.open_null(STDIN_FILENO, O_RDONLY);
    setup.open_null(STDOUT_FILENO, O_WRONLY);
    setup.open_null(STDERR_FILENO, O_WRONLY);
    pid_t pid = -1;
    if (const int err = setup.spawn(pid, argv); err != 0)
        return Outcome::fail(Failure::NotStarted, err, describe(err, argv[0]));
    // Someone has to collect its exit status, or it stays a zombie for as long as we live.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Outcome::success();
}

std::size_t end_running_children() {
    auto &groups = live_groups();
    std::lock_guard registry(groups.lock);
    for (const pid_t leader : groups.leaders)
        ::kill(-leader, SIGKILL);
    // Their owners reap them as usual; the numbers stay listed until then.
    return groups.leaders.size();
}

Process::Process(Process &&other) noexcept = default;
// Assigning over a running child destroys its Impl, so that child is killed and reaped.
Process &Process::operator=(Process &&other) noexcept = default;
Process::~Process() = default;

int Process::pid() const {
    return impl_ ? impl_->pid : -1;
}

// Kills before the blocking reap, which would otherwise last as long as the child cares to run.
// Clearing pid and the descriptors makes a second call do nothing.
void Process::Impl::release() {
    if (pid > 0 && !reaped) {
        signal_group(SIGKILL);
        reap(true);
    }
    close_fds();
    close_fd(pidfd);
    pid = -1;
}

void Process::Impl::close_fds() {
    close_fd(out_fd);
    close_fd(err_fd);
}

void Process::Impl::signal_group(int signal) const {
    // Never after reaping: the number may already belong to someone else.
    if (pid > 0 && !reaped)
        ::kill(-pid, signal);
}

void Process::terminate() {
    impl_->signal_group(SIGTERM);
}
void Process::kill() {
    impl_->signal_group(SIGKILL);
}

bool Process::Impl::reap(bool block) {
    if (reaped)
        return true;
    if (pid <= 0)
        return false;
    if (block) {
        // Wait without collecting, so the collecting below can happen under the registry's lock.
        siginfo_t info{};
        // WNOWAIT leaves the child a zombie, so its number stays taken until the waitpid below.
        // Waiting under the lock instead would hold up start() and end_running_children() until
        // the child exits.
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
    }
    auto &groups = live_groups();
    std::lock_guard registry(groups.lock);
    int wait_status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &wait_status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD means the status was collected elsewhere or discarded; the child counts as gone, with
    // status 0.
    if (r == pid || (r < 0 && errno == ECHILD)) {
        reaped = true;
        status = r == pid ? wait_status : 0;
        groups.leaders.erase(pid);
        close_fd(pidfd);
        return true;
    }
    return false;
}

// Asking also reaps a child that has exited; its status is kept for a later wait().
bool Process::running() {
    return impl_->pid > 0 && !impl_->reap(false);
}

// Runs until the child exits or the limit passes, not until the pipes close, since a grandchild
// may hold them open. The captured output is handed over once: a second call gives the same exit
// code with empty output.
ProcessOutput Process::wait(std::optional<std::chrono::milliseconds> limit) {
    const auto deadline = limit ? SteadyClock::now() + *limit : SteadyClock::time_point::max();
    // Reads what is there now; `budget` bounds a stream that a leftover grandchild keeps feeding.
    auto drain = [this](int &fd, std::string &into, int budget) {
        char buffer[65536];
        while (fd >= 0 && budget-- > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                append_capped(into, buffer, static_cast<std::size_t>(n), impl_->max_capture_bytes);
            } else if (n < 0 && errno == EINTR) {
                ++budget;
            } else if (n < 0 && errno == EAGAIN) {
                return;
            } else {
                // End of file or a real error: at -1 the stream drops out of the poll set, which
                // would otherwise report it ready without pause.
                close_fd(fd);
            }
        }
    };

    bool timed_out = false;
    while (true) {
        if (impl_->reap(false)) {
            // The pipes may still hold output written before the exit. Up to 64 reads of 65536
            // bytes take at most 4 MiB per stream.
            drain(impl_->out_fd, impl_->collected.out, 64);
            drain(impl_->err_fd, impl_->collected.err, 64);
            break;
        }
        const auto now = SteadyClock::now();
        if (now >= deadline) {
            impl_->signal_group(SIGKILL);
            impl_->reap(true);
            drain(impl_->out_fd, impl_->collected.out, 64);
            drain(impl_->err_fd, impl_->collected.err, 64);
            timed_out = true;
            break;
        }
        // -1 lets poll wait without end. A remaining 0.4 ms is rounded up to 1, as 0 would make
        // the loop spin until the deadline.
        int timeout_ms = -1;
        if (deadline != SteadyClock::time_point::max())
            timeout_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        // Without a pidfd nothing wakes us when the child exits, so look again often.
        if (impl_->pidfd < 0 && (timeout_ms < 0 || timeout_ms > 20))
            timeout_ms = 20;

        pollfd fds[3];
        nfds_t count = 0;
        for (int fd : {impl_->out_fd, impl_->err_fd, impl_->pidfd})
            if (fd >= 0)
                fds[count++] = pollfd{fd, POLLIN, 0};
        if (count == 0) {
            impl_->reap(true);
            continue;
        }
        const int ready = ::poll(fds, count, timeout_ms);
        if (ready < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ready > 0) {
            // A smaller budget than after the exit, so that a busy stream cannot keep the loop
            // from checking the child and the deadline.
            drain(impl_->out_fd, impl_->collected.out, 16);
            drain(impl_->err_fd, impl_->collected.err, 16);
        }
    }
    impl_->close_fds();

    ProcessOutput result = std::move(impl_->collected);
    impl_->collected = {};
    result.timed_out = timed_out;
    // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 128 + 9 = 137, as shells report it.
    if (WIFEXITED(impl_->status))
        result.exit_code = WEXITSTATUS(impl_->status);
    else if (WIFSIGNALED(impl_->status))
        result.exit_code = 128 + WTERMSIG(impl_->status);
    return result;
}

std::string powershell_program() {
    return "pwsh";
}

std::optional<std::filesystem::path> find_executable(std::string_view name) {
    auto runnable = [](const std::filesystem::path &candidate) {
        struct stat st {};
        // Folders can carry the execute bit too, hence the regular file test; stat follows links,
        // so a link to a program counts.
        return ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0;
    };
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::filesystem::path candidate(name);
        return runnable(candidate) ? std::optional(candidate) : std::nullopt;
    }
    const std::string search = get_env("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t begin = 0;
    // The <= lets a trailing ':' count as an empty entry: with "/bin:" begin reaches 5, the size,
    // and "." is tried last.
    while (begin <= search.size()) {
        auto end = search.find(':', begin);
        if (end == std::string::npos)
            end = search.size();
        // An empty entry means the working folder, as for execvp.
        const std::string folder = end == begin ? std::string(".") : search.substr(begin, end - begin);
        const auto candidate = std::filesystem::path(folder) / std::string(name);
        if (runnable(candidate))
            return candidate;
        begin = end + 1;
    }
    return std::nullopt;
}

} // namespace orva::platform
