/*
 * Starts child processes and collects what they write. A captured start opens two pipes, creates
 * the child suspended, puts it in a job, lets it run and begins the first reads. Waiting then
 * serves pipe events and the child's exit in one loop, up to a deadline, and drains what is left.
 * Pipes, job and process handle live in one heap-allocated Impl, so moving a Process leaves the
 * buffers of a running read in place, and destroying it ends a child that still runs. Detached
 * starts share the program lookup and the creation step but keep no handles.
 */
#include "orva/platform/process.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#include "orva/platform/environment.hpp"
#include "orva/platform/win32/child_environment.hpp"
#include "orva/platform/win32/command_line.hpp"
#include "orva/platform/win32/jobs.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;
using win32::Handle;

constexpr DWORD READ_SIZE = 65536;

Outcome start_failure(DWORD error, std::string_view program) {
    return Outcome::fail(Failure::NotStarted, static_cast<int>(error),
                         win32::error_text(error) + ": " + std::string(program));
}

// The handle is inheritable because the child receives it as a standard handle.
Handle open_null(DWORD access) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return Handle(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr));
}

// One output stream: our end of a named pipe read with overlapped I/O, so that both streams and
// the child's exit are waited for together in one call.
struct Pipe {
    Handle read;
    // Manual-reset event that the system signals when the overlapped read finishes; wait() sleeps
    // on it.
    Handle event;
    // The system writes to this and to `buffer` while a read is pending, so neither may move or be
    // freed until that read has ended.
    OVERLAPPED overlapped{};
    std::vector<char> buffer;
    // More data may still come. Stays false for a pipe that was not created, which turns pump()
    // into a no-op.
    bool open = false;
    // A read is in flight: its result must be fetched by complete() or close() before another one
    // starts.
    bool pending = false;
    std::string *into = nullptr;
    std::size_t cap = 0;

    // Creates the pipe and returns the child's (inheritable) end.
    Handle create() {
        static std::atomic<unsigned> counter{0};
        // Process id, counter and tick count keep names apart between processes and between
        // threads of this one. Should the name exist all the same, FILE_FLAG_FIRST_PIPE_INSTANCE
        // makes the creation fail instead of joining another pipe.
        const std::wstring name = L"\\\\.\\pipe\\orva-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64());
        // Anonymous pipes do not support overlapped reads, hence a named one. Our end gets no
        // security attributes and so is not inheritable.
        read.reset(CreateNamedPipeW(name.c_str(),
                                    PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                    PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, READ_SIZE, 0, nullptr));
        if (!read)
            return {};
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        // Opened without FILE_FLAG_OVERLAPPED: the child expects ordinary, blocking standard
        // handles.
        Handle child(
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!child || !event)
            return {};
        buffer.resize(READ_SIZE);
        open = true;
        return child;
    }

    // Appends up to `cap` and drops the rest, while reading goes on so that the child does not
    // block on a full pipe. With a cap of 100000, a first read of 65536 bytes is kept whole, a
    // second gives 34464, and later ones nothing.
    void keep(DWORD n) {
        if (into && into->size() < cap)
            into->append(buffer.data(), std::min<std::size_t>(n, cap - into->size()));
    }

    // Starts reads until one has to wait; `budget` bounds a stream that never pauses.
    void pump(int budget = 16) {
        // At most 16 reads of 65536 bytes, 1 MiB, per call. Leaving with `open` set and `pending`
        // clear tells wait() that this stream still has to be pumped.
        while (open && !pending && budget-- > 0) {
            overlapped = OVERLAPPED{};
            overlapped.hEvent = event.get();
            ResetEvent(event.get());
            DWORD n = 0;
            // TRUE means the data was there already: it is taken here, and no wait on the event is
            // needed.
            if (ReadFile(read.get(), buffer.data(), READ_SIZE, &n, &overlapped)) {
                keep(n);
                continue;
            }
            if (GetLastError() == ERROR_IO_PENDING)
                pending = true;
            else
                open = false; // the writers are gone (ERROR_BROKEN_PIPE) or the pipe failed
        }
    }

    // The pending read has finished.
    void complete() {
        // Called once the event is signalled, so the result is fetched without waiting, and the
        // next read is started at once.
        DWORD n = 0;
        pending = false;
        if (GetOverlappedResult(read.get(), &overlapped, &n, FALSE))
            keep(n);
        else if (GetLastError() != ERROR_MORE_DATA)
            open = false;
        pump();
    }

    void close() {
        if (pending) {
            // Cancelling is only a request: the read may still be writing to the buffer, or may
            // have finished just before. Waiting for its result ensures the memory is no longer in
            // use and saves bytes that did arrive. The handles can be closed only after that. A
            // second call finds nothing pending and does no harm.
            CancelIoEx(read.get(), &overlapped);
            DWORD n = 0;
            if (GetOverlappedResult(read.get(), &overlapped, &n, TRUE))
                keep(n);
            pending = false;
        }
        open = false;
        read.reset();
        event.reset();
    }
};

// The handles a child inherits, and nothing else: other threads may be starting children too.
class InheritList {
  public:
    explicit InheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        // Without capture, output and error are the same NUL handle, and process creation can
        // refuse a list that names a handle twice. {in, nul, nul} becomes two entries.
        std::sort(handles_.begin(), handles_.end());
        handles_.erase(std::unique(handles_.begin(), handles_.end()), handles_.end());
        SIZE_T size = 0;
        // This first call is expected to fail; it serves to learn the size of the list.
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
            list_ = nullptr;
            return;
        }
        // The list keeps a pointer to the handle array instead of a copy, so `handles_` has to
        // live, unchanged, as long as the list does. That is also why the class cannot be copied.
        if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                       handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(list_);
            list_ = nullptr;
        }
    }
    ~InheritList() {
        if (list_)
            DeleteProcThreadAttributeList(list_);
    }
    InheritList(const InheritList &) = delete;
    InheritList &operator=(const InheritList &) = delete;
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

  private:
    std::vector<HANDLE> handles_;
    std::vector<char> storage_;
    // Null unless the list was fully set up, so the destructor deletes just what was initialised.
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

struct Started {
    Handle process;
    Handle thread;
};

// CreateProcessW without a console window, standard input on NUL and the given output handles.
// The child starts suspended when `suspended`, so it can join a job before it runs.
std::optional<Started> create_process(const std::wstring &application, std::wstring command_line, HANDLE out,
                                      HANDLE err, DWORD flags, DWORD &error, const std::filesystem::path &input = {},
                                      const std::vector<std::pair<std::string, std::string>> &set_environment = {}) {
    SECURITY_ATTRIBUTES inherit_in{sizeof inherit_in, nullptr, TRUE};
    // Like the output handles, standard input must be inheritable. It is our copy and closes when
    // this function returns; the child has its own by then.
    const Handle in = input.empty() ? open_null(GENERIC_READ)
                                    : Handle(CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit_in,
                                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!in) {
        error = GetLastError();
        return std::nullopt;
    }
    InheritList inherit({in.get(), out, err});
    STARTUPINFOEXW info{};
    info.StartupInfo.cb = sizeof info;
    info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    info.StartupInfo.hStdInput = in.get();
    info.StartupInfo.hStdOutput = out;
    info.StartupInfo.hStdError = err;
    if (inherit.get()) {
        info.lpAttributeList = inherit.get();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }
    PROCESS_INFORMATION pi{};
    auto environment = win32::child_environment_block(set_environment);
    // The command line is taken by value because CreateProcessW may write to the buffer it is
    // given. Inheritance must be TRUE for the handle list to have effect; the list then narrows
    // it.
    if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                        flags | CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                        &info.StartupInfo, &pi)) {
        error = GetLastError();
        return std::nullopt;
    }
    return Started{Handle(pi.hProcess), Handle(pi.hThread)};
}

bool has_extension(const std::filesystem::path &path) {
    return path.has_extension();
}

} // namespace

// State behind a Process. `exited` latches once the exit was seen, `pid` outlives the exit as the
// key for the job registry, and `collected` is what both pipes append to.
struct Process::Impl {
    Handle process;
    Handle job;
    int pid = -1;
    bool exited = false;
    Pipe out;
    Pipe err;
    ProcessOutput collected;

    ~Impl() { release(); }
    // With a job the whole tree ends, without one just the child itself. Both use exit code 1.
    // Nothing happens once the child's exit was noted, even if its own children still run.
    void kill_tree() {
        if (!exited && job)
            TerminateJobObject(job.get(), 1);
        else if (!exited && process)
            TerminateProcess(process.get(), 1);
    }
    // Polls with a zero timeout and remembers a positive answer. An Impl whose start failed has no
    // process and counts as exited.
    bool has_exited() {
        if (!exited && process && WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0)
            exited = true;
        return exited || !process;
    }
    void release() {
        // Termination is asynchronous, so up to five seconds are allowed for it before the pipes
        // close. The job is forgotten before its handle closes, since the registry was given that
        // same handle.
        if (process && !has_exited()) {
            kill_tree();
            WaitForSingleObject(process.get(), 5000);
        }
        out.close();
        err.close();
        if (job)
            win32::forget_job(pid);
        job.reset();
        process.reset();
    }
};

Process::Process(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Process::Process(Process &&other) noexcept = default;
// The Impl held before is destroyed by the assignment, which ends its child if that is still
// running.
Process &Process::operator=(Process &&other) noexcept = default;
Process::~Process() = default;

namespace {

// `I` is Process::Impl, named by the members that call this.
template <typename I, typename Make>
Valued<Process> start_with(const std::wstring &application, const std::wstring &command_line,
                           std::string_view shown_name, ProcessOptions options, Make make) {
    // Owns everything from here on: an early return destroys it and closes whatever was opened.
    // `make` is supplied by a Process member and wraps the finished Impl.
    auto impl = std::make_unique<I>();
    Handle out_child, err_child;
    Handle null_out;
    if (options.capture) {
        out_child = impl->out.create();
        err_child = impl->err.create();
        if (!out_child || !err_child)
            return Valued<Process>::failed(start_failure(GetLastError(), shown_name));
        // The targets lie inside the heap-allocated Impl, so these pointers stay valid when the
        // Process is moved.
        impl->out.into = &impl->collected.out;
        impl->err.into = &impl->collected.err;
        impl->out.cap = impl->err.cap = options.max_capture_bytes;
    } else {
        null_out = open_null(GENERIC_WRITE);
    }
    // The job holds the child and everything it starts, so a time limit ends the whole tree.
    impl->job.reset(CreateJobObjectW(nullptr, nullptr));
    DWORD error = 0;
    auto started = create_process(application, command_line, options.capture ? out_child.get() : null_out.get(),
                                  options.capture ? err_child.get() : null_out.get(), CREATE_SUSPENDED, error,
                                  options.input, options.environment);
    if (!started)
        return Valued<Process>::failed(start_failure(error, shown_name));
    // If the child cannot join the job, the job is dropped and kill_tree() falls back to ending
    // the child alone.
    if (impl->job && !AssignProcessToJobObject(impl->job.get(), started->process.get()))
        impl->job.reset();
    // Resumed only after the attempt to join the job: a child running earlier could start
    // processes that the job does not contain.
    ResumeThread(started->thread.get());
    impl->pid = static_cast<int>(GetProcessId(started->process.get()));
    impl->process = std::move(started->process);
    if (impl->job)
        win32::remember_job(impl->pid, impl->job.get());
    // Our copies of the child's ends go, so the reads end when the child's do.
    out_child.reset();
    err_child.reset();
    // Starts the first reads, so that wait() has events to sleep on.
    impl->out.pump();
    impl->err.pump();
    return make(std::move(impl));
}

} // namespace

Valued<Process> Process::start(const std::vector<std::string> &argv, Options options) {
    if (argv.empty() || argv[0].empty())
        return Valued<Process>::failed(start_failure(ERROR_FILE_NOT_FOUND, ""));
    const auto program = find_executable(argv[0]);
    if (!program)
        return Valued<Process>::failed(start_failure(ERROR_FILE_NOT_FOUND, argv[0]));
    std::vector<std::wstring> wide_argv;
    for (const auto &arg : argv)
        wide_argv.push_back(win32::wide(arg));
    // The resolved path selects the program, while the command line keeps argv[0] as the caller
    // wrote it.
    return start_with<Impl>(program->native(), win32::command_line(wide_argv), argv[0], options,
                            [](std::unique_ptr<Impl> impl) { return Valued<Process>::of(Process(std::move(impl))); });
}

// cmd.exe does not split its command line by the C runtime's rules: the text goes in as typed,
// between the quotes that /s strips.
Valued<Process> Process::start_shell(const ShellCommand &command, Options options) {
    const auto shell = win32::command_shell();
    // The text `dir "a b"` is passed as `/c "dir "a b""`; /s removes the outermost pair of quotes
    // and leaves the inner ones. /d skips the AutoRun commands set in the registry.
    return start_with<Impl>(shell, L"cmd.exe /d /s /c \"" + win32::wide(command.text) + L"\"", "cmd.exe", options,
                            [](std::unique_ptr<Impl> impl) { return Valued<Process>::of(Process(std::move(impl))); });
}

// Success means that the process was created; how it ends is not observed.
Outcome Process::start_detached(const std::vector<std::string> &argv) {
    if (argv.empty() || argv[0].empty())
        return start_failure(ERROR_FILE_NOT_FOUND, "");
    const auto program = find_executable(argv[0]);
    if (!program)
        return start_failure(ERROR_FILE_NOT_FOUND, argv[0]);
    std::vector<std::wstring> wide_argv;
    for (const auto &arg : argv)
        wide_argv.push_back(win32::wide(arg));
    const Handle null_out = open_null(GENERIC_WRITE);
    DWORD error = 0;
    // Its own process group, outside our job: it outlives us. The handles close at once.
    if (!create_process(program->native(), win32::command_line(wide_argv), null_out.get(), null_out.get(),
                        CREATE_NEW_PROCESS_GROUP, error))
        return start_failure(error, argv[0]);
    return Outcome::success();
}

// -1 also for a Process that was moved from.
int Process::pid() const {
    return impl_ ? impl_->pid : -1;
}

bool Process::running() {
    return impl_ && impl_->process && !impl_->has_exited();
}

void Process::terminate() {
    if (impl_ && !impl_->has_exited())
        impl_->kill_tree();
}

// Same as terminate(), which already ends the tree by force.
void Process::kill() {
    terminate();
}

// Needs a Process that was not moved from. Returns when the child has exited or the limit has
// passed, after a bounded drain of its output; without a limit the wait for the exit is unbounded.
ProcessOutput Process::wait(std::optional<std::chrono::milliseconds> limit) {
    const auto deadline = limit ? SteadyClock::now() + *limit : SteadyClock::time_point::max();
    auto &impl = *impl_;
    bool timed_out = false;
    Pipe *pipes[2] = {&impl.out, &impl.err};

    // Waits for the child's exit and the pending reads together; true when something happened.
    auto wait_once = [&](DWORD timeout_ms, bool with_process) {
        // Pending pipes take the first slots and the process the last, whose owner stays null.
        // With both reads pending, index 0 or 1 is a pipe and index 2 is the exit.
        HANDLE handles[3];
        Pipe *owners[3] = {nullptr, nullptr, nullptr};
        DWORD count = 0;
        bool ready = false;
        for (Pipe *pipe : pipes) {
            if (pipe->open && !pipe->pending)
                ready = true; // data was there faster than one pump took
            if (pipe->pending) {
                owners[count] = pipe;
                handles[count++] = pipe->event.get();
            }
        }
        if (with_process)
            handles[count++] = impl.process.get();
        if (count == 0)
            return false;
        // With a stream known to have more data, this only polls, so that stream is not held up by
        // the timeout.
        const DWORD r = WaitForMultipleObjects(count, handles, FALSE, ready ? 0 : timeout_ms);
        if (r >= WAIT_OBJECT_0 && r < WAIT_OBJECT_0 + count) {
            const DWORD index = r - WAIT_OBJECT_0;
            if (owners[index])
                owners[index]->complete();
            else
                impl.exited = true;
            return true;
        }
        // No handle was signalled. pump() skips closed and pending pipes, so this resumes just the
        // ones whose budget ran out.
        for (Pipe *pipe : pipes)
            pipe->pump();
        return ready;
    };

    while (!impl.has_exited()) {
        const auto now = SteadyClock::now();
        if (now >= deadline) {
            // `exited` is set even if the process takes longer than the five seconds, so later
            // calls do not try to end it again.
            impl.kill_tree();
            WaitForSingleObject(impl.process.get(), 5000);
            impl.exited = true;
            timed_out = true;
            break;
        }
        DWORD timeout_ms = INFINITE;
        // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and a busy loop
        // until the deadline.
        if (deadline != SteadyClock::time_point::max())
            timeout_ms = static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        wait_once(timeout_ms, true);
    }
    // What the child wrote before it exited is in the pipes; a grandchild that keeps a pipe open
    // is not waited for once the pipes go quiet.
    const auto drain_until = SteadyClock::now() + std::chrono::seconds(2);
    // Ends when both streams are closed, when 100 ms pass without activity, or after about two
    // seconds against a grandchild that keeps writing.
    while ((impl.out.open || impl.err.open) && SteadyClock::now() < drain_until)
        if (!wait_once(100, false))
            break;
    // Closing can still append the bytes of a last read to `collected`, so it comes before the
    // result is moved out.
    impl.out.close();
    impl.err.close();

    ProcessOutput result = std::move(impl.collected);
    impl.collected = {};
    result.timed_out = timed_out;
    DWORD code = 0;
    // After a time limit this is normally the 1 given by kill_tree(). Codes above the int range
    // turn negative: 0xC0000005 becomes -1073741819.
    if (impl.process && GetExitCodeProcess(impl.process.get(), &code))
        result.exit_code = static_cast<int>(code);
    return result;
}

std::string powershell_program() {
    return "powershell.exe";
}

// Programs only (.exe, .com): a batch file would need cmd.exe and its own quoting rules.
std::optional<std::filesystem::path> find_executable(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    const std::filesystem::path given(win32::wide(name));
    auto runnable = [](const std::filesystem::path &candidate) {
        const DWORD attributes = GetFileAttributesW(candidate.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    auto try_in = [&](const std::filesystem::path &base) -> std::optional<std::filesystem::path> {
        if (has_extension(base))
            return runnable(base) ? std::optional(base) : std::nullopt;
        // `tool` is tried as tool.exe, then tool.com, in the same folder before the next one is
        // looked at. `+=` appends to the file name, where `/=` would add a path component.
        for (const wchar_t *ext : {L".exe", L".com"}) {
            auto candidate = base;
            candidate += ext;
            if (runnable(candidate))
                return candidate;
        }
        return std::nullopt;
    };
    // A name with a separator or a drive already says where it is, so the search path is not
    // consulted.
    if (name.find_first_of("\\/:") != std::string_view::npos)
        return try_in(given);
    const std::string search = get_env("PATH").value_or("");
    std::size_t begin = 0;
    while (begin < search.size()) {
        auto end = search.find(';', begin);
        if (end == std::string::npos)
            end = search.size();
        auto folder = search.substr(begin, end - begin);
        // Entries may be quoted: `"C:\My Tools"` is searched as C:\My Tools.
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
            folder = folder.substr(1, folder.size() - 2);
        // An empty entry, as in `a;;b`, is skipped: joined with the name it would mean the working
        // folder.
        if (!folder.empty())
            if (auto found = try_in(std::filesystem::path(win32::wide(folder)) / given))
                return found;
        begin = end + 1;
    }
    return std::nullopt;
}

} // namespace orva::platform
