#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "orva/platform/console.hpp"
#include "orva/platform/process.hpp"

namespace orva::platform {
namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

int stop_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: the watcher thread does the rest.
extern "C" void note_stop(int signo) {
    const int saved = errno;
    const char note = static_cast<char>(signo);
    [[maybe_unused]] const auto written = ::write(stop_pipe[1], &note, 1);
    errno = saved;
}

[[noreturn]] void end_with(int signo) {
    end_running_children();
    // Die of the same signal, so the shell sees what happened.
    ::signal(signo, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signo);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signo);
    ::_exit(128 + signo);
}

} // namespace

void end_children_when_stopped() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::pipe2(stop_pipe, O_CLOEXEC) != 0)
            return;
        std::thread([] {
            char note = 0;
            while (::read(stop_pipe[0], &note, 1) < 0 && errno == EINTR) {
            }
            end_with(note);
        }).detach();
        struct sigaction action {};
        action.sa_handler = note_stop;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (int signo : STOP_SIGNALS)
            sigaction(signo, &action, nullptr);
    });
}

} // namespace orva::platform
