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
#include <system_error>
#include <thread>
#include <utility>

#include "orva/platform/environment.hpp"

extern char **environ;

namespace orva::platform {
namespace {

using Clock = std::chrono::steady_clock;

std::string describe(int error, std::string_view program) {
    return std::generic_category().message(error) + ": " + std::string(program);
}

void close_fd(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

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
        for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN,
                      SIGTTOU})
            sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attr_, &defaults);
        if (extra_flags & POSIX_SPAWN_SETPGROUP)
            posix_spawnattr_setpgroup(&attr_, group);
        posix_spawnattr_setflags(&attr_, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                            extra_flags));
    }
    void open_null(int fd, int mode) { posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", mode, 0); }
    void dup_to(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }

    // 0 on success, else the error number.
    int spawn(pid_t &pid, const std::vector<std::string> &argv) {
        std::vector<char *> args;
        args.reserve(argv.size() + 1);
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        return posix_spawnp(&pid, args[0], &actions_, &attr_, args.data(), environ);
    }

  private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

void append_capped(std::string &into, const char *data, std::size_t n, std::size_t cap) {
    if (into.size() >= cap)
        return;
    into.append(data, std::min(n, cap - into.size()));
}

} // namespace

std::optional<Process> Process::start(const std::vector<std::string> &argv, std::string *error, Options options) {
    auto fail = [&](int err) -> std::optional<Process> {
        if (error)
            *error = describe(err, argv.empty() ? std::string_view() : std::string_view(argv[0]));
        return std::nullopt;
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
    setup.reset_signals(POSIX_SPAWN_SETPGROUP, 0);
    setup.open_null(STDIN_FILENO, O_RDONLY);
    if (options.capture) {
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
    if (const int err = setup.spawn(pid, argv); err != 0) {
        close_pipes();
        return fail(err);
    }
    close_fd(out_pipe[1]);
    close_fd(err_pipe[1]);

    Process process;
    process.pid_ = pid;
    process.pidfd_ = open_pidfd(pid);
    process.out_fd_ = out_pipe[0];
    process.err_fd_ = err_pipe[0];
    process.max_capture_bytes_ = options.max_capture_bytes;
    for (int fd : {process.out_fd_, process.err_fd_})
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return process;
}

bool Process::start_detached(const std::vector<std::string> &argv, std::string *error) {
    if (argv.empty() || argv[0].empty()) {
        if (error)
            *error = describe(ENOENT, "");
        return false;
    }
    SpawnSetup setup;
    setup.reset_signals(POSIX_SPAWN_SETSID, 0);
    setup.open_null(STDIN_FILENO, O_RDONLY);
    setup.open_null(STDOUT_FILENO, O_WRONLY);
    setup.open_null(STDERR_FILENO, O_WRONLY);
    pid_t pid = -1;
    if (const int err = setup.spawn(pid, argv); err != 0) {
        if (error)
            *error = describe(err, argv[0]);
        return false;
    }
    // Someone has to collect its exit status, or it stays a zombie for as long as we live.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

Process::Process(Process &&other) noexcept { *this = std::move(other); }

Process &Process::operator=(Process &&other) noexcept {
    if (this != &other) {
        release();
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::exchange(other.pidfd_, -1);
        out_fd_ = std::exchange(other.out_fd_, -1);
        err_fd_ = std::exchange(other.err_fd_, -1);
        reaped_ = std::exchange(other.reaped_, false);
        status_ = other.status_;
        max_capture_bytes_ = other.max_capture_bytes_;
        collected_ = std::move(other.collected_);
    }
    return *this;
}

Process::~Process() { release(); }

void Process::release() {
    if (pid_ > 0 && !reaped_) {
        signal_group(SIGKILL);
        reap(true);
    }
    close_fds();
    close_fd(pidfd_);
    pid_ = -1;
}

void Process::close_fds() {
    close_fd(out_fd_);
    close_fd(err_fd_);
}

void Process::signal_group(int signal) const {
    // Never after reaping: the number may already belong to someone else.
    if (pid_ > 0 && !reaped_)
        ::kill(-pid_, signal);
}

void Process::terminate() { signal_group(SIGTERM); }
void Process::kill() { signal_group(SIGKILL); }

bool Process::reap(bool block) {
    if (reaped_)
        return true;
    if (pid_ <= 0)
        return false;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        reaped_ = true;
        status_ = r == pid_ ? status : 0;
        close_fd(pidfd_);
        return true;
    }
    return false;
}

bool Process::running() { return pid_ > 0 && !reap(false); }

ProcessOutput Process::wait(std::optional<std::chrono::milliseconds> limit) {
    const auto deadline = limit ? Clock::now() + *limit : Clock::time_point::max();
    // Reads what is there now; `budget` bounds a stream that a leftover grandchild keeps feeding.
    auto drain = [this](int &fd, std::string &into, int budget) {
        char buffer[65536];
        while (fd >= 0 && budget-- > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                append_capped(into, buffer, static_cast<std::size_t>(n), max_capture_bytes_);
            } else if (n < 0 && errno == EINTR) {
                ++budget;
            } else if (n < 0 && errno == EAGAIN) {
                return;
            } else {
                close_fd(fd);
            }
        }
    };

    bool timed_out = false;
    while (true) {
        if (reap(false)) {
            drain(out_fd_, collected_.out, 64);
            drain(err_fd_, collected_.err, 64);
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            signal_group(SIGKILL);
            reap(true);
            drain(out_fd_, collected_.out, 64);
            drain(err_fd_, collected_.err, 64);
            timed_out = true;
            break;
        }
        int timeout_ms = -1;
        if (deadline != Clock::time_point::max())
            timeout_ms = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        // Without a pidfd nothing wakes us when the child exits, so look again often.
        if (pidfd_ < 0 && (timeout_ms < 0 || timeout_ms > 20))
            timeout_ms = 20;

        pollfd fds[3];
        nfds_t count = 0;
        for (int fd : {out_fd_, err_fd_, pidfd_})
            if (fd >= 0)
                fds[count++] = pollfd{fd, POLLIN, 0};
        if (count == 0) {
            reap(true);
            continue;
        }
        const int ready = ::poll(fds, count, timeout_ms);
        if (ready < 0 && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ready > 0) {
            drain(out_fd_, collected_.out, 16);
            drain(err_fd_, collected_.err, 16);
        }
    }
    close_fds();

    ProcessOutput result = std::move(collected_);
    collected_ = {};
    result.timed_out = timed_out;
    if (WIFEXITED(status_))
        result.exit_code = WEXITSTATUS(status_);
    else if (WIFSIGNALED(status_))
        result.exit_code = 128 + WTERMSIG(status_);
    return result;
}

RunResult run(const std::vector<std::string> &argv, std::optional<std::chrono::milliseconds> limit,
              Process::Options options) {
    RunResult result;
    auto process = Process::start(argv, &result.start_error, options);
    if (!process)
        return result;
    result.started = true;
    auto output = process->wait(limit);
    result.timed_out = output.timed_out;
    result.exit_code = output.exit_code;
    result.out = std::move(output.out);
    result.err = std::move(output.err);
    return result;
}

std::vector<std::string> command_shell_argv(const std::string &text) { return {"/bin/sh", "-c", text}; }

std::string powershell_program() { return "pwsh"; }

std::optional<std::filesystem::path> find_executable(std::string_view name) {
    auto runnable = [](const std::filesystem::path &candidate) {
        struct stat st{};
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
