// A voice address whose name lookup never ends: closing the speech service (or cancelling the
// client) must not wait for the lookup. The lookup hangs for real: this program runs again in a
// mount namespace whose /etc/resolv.conf names a loopback name server that never answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "orva/speech/speech_service.hpp"
#include "orva/speech/voice_client.hpp"
#include "tests/integration/speech/voice_environment.hpp"
#include "tests/support/mount_namespace.hpp"
#include "tests/support/temp_dir.hpp"

namespace orva {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Set only on the command line that starts the child run. The child tests check that it exists and
// ignore its value.
constexpr const char *CHILD_VARIABLE = "ORVA_TEST_HANGING_LOOKUP";
constexpr const char *HANGING_URL = "wss://suara.contoh.my:443";

// A UDP socket on the name server's port that reads queries and never answers.
class SilentNameServer {
  public:
    // If the socket can't be made or bound, fd_ ends as -1 and the test skips itself. Non-blocking
    // mode is what lets queries() return once nothing is left to read.
    SilentNameServer() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(53);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SilentNameServer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool listening() const { return fd_ >= 0; }
    // The queries that arrived, drained.
    int queries() const {
        int count = 0;
        char buffer[1500];
        // Queries wait in the socket's buffer while the child runs, so counting them afterwards is
        // enough. An empty queue makes recv return -1 and ends the loop; a query longer than the
        // buffer is cut short but still counts once.
        while (::recv(fd_, buffer, sizeof buffer, 0) > 0)
            ++count;
        return count;
    }

  private:
    int fd_ = -1;
};

TEST(VoiceLookup, AHangingNameLookupIsLeftBehindWhenTheVoiceIsClosed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a name server on port 53 and a private /etc/resolv.conf need root";
    SilentNameServer name_server;
    if (!name_server.listening())
        GTEST_SKIP() << "port 53 on 127.0.0.1 is taken";
    test::TempDir dir("orva-lookup");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // child mounts it. With one server, 2 attempts of 30 seconds keep a lookup hanging for about
    // 60 seconds, far beyond the limits measured below.
    std::ofstream(dir / "resolv.conf") << "nameserver 127.0.0.1\noptions timeout:30 attempts:2\n";
    // Resolved here because inside the child's shell the same link would name the shell.
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    // The shell receives the two paths as $0 and $1, so they need no escaping in the script. The
    // && keeps the tests from running against the real resolver if the mount fails, and exec makes
    // the exit code that of the test program.
    const std::string script = "mount --bind \"$0\" /etc/resolv.conf && exec env " + std::string(CHILD_VARIABLE) +
                               "=1 \"$1\" --gtest_filter='VoiceLookupChild.*'";
    const auto run =
        test::run_in_mount_namespace({"/bin/sh", "-c", script, (dir / "resolv.conf").string(), self.string()}, 60s);
    EXPECT_TRUE(run.ok()) << "exit " << run.exit_code << ": " << run.start_error << run.err << run.out;
    // The exit code alone is not enough, since a run whose tests are all skipped also exits with
    // 0. The number must follow the count of VoiceLookupChild tests.
    EXPECT_THAT(run.out, ::testing::HasSubstr("[  PASSED  ] 2 tests")) << run.out;
    // The child's measurements, for bench/voice_stop.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("figure: "))
            std::cout << line << "\n";
    // The lookups really went to the silent server.
    EXPECT_GT(name_server.queries(), 0);
}

class VoiceLookupChild : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv(CHILD_VARIABLE))
            GTEST_SKIP() << "runs inside VoiceLookup's namespace only";
    }
};

TEST_F(VoiceLookupChild, CancellingTheClientEndsAtOnce) {
    VoiceClientOptions options;
    options.url = HANGING_URL;
    // Far longer than the 100 ms allowed below, so a connect timeout can't be what ends the call.
    options.connect_timeout = 50s;
    const VoiceClient client(options);
    CancelEvent cancel;
    // Written by the speaker thread and read only after join, which orders the two accesses
    // without a lock.
    SteadyClock::time_point returned{};
    std::thread speaker([&] {
        try {
            client.stream(
                {"Hai"}, [](std::string_view) {}, &cancel);
        } catch (const std::exception &) {
        }
        returned = SteadyClock::now();
    });
    // Gives the thread time to get into the lookup; a cancel that came earlier would not test
    // leaving one behind.
    std::this_thread::sleep_for(300ms);
    const auto cancelled = SteadyClock::now();
    cancel.set();
    speaker.join();
    EXPECT_LT(returned - cancelled, 100ms);
    std::cout << "figure: hanging name lookup, cancel to the client's return: "
              << std::chrono::duration<double, std::milli>(returned - cancelled).count() << " ms\n";
}

TEST_F(VoiceLookupChild, ClosingTheSpeechServiceEndsAtOnce) {
    auto &world = test::VoiceWorld::get();
    test::TempDir data;
    EdgeVoiceOptions options;
    options.client.url = HANGING_URL;
    options.client.connect_timeout = 50s;
    SpeechService speech(world.project(), SpeechSettings{}, data.path(), nullptr, nullptr, options);
    speech.say("Terima kasih kerana menunggu.");
    std::this_thread::sleep_for(300ms);
    const auto start = SteadyClock::now();
    // Only close() is timed; the destructor runs after the measurement.
    speech.close();
    const auto took = SteadyClock::now() - start;
    EXPECT_LT(took, 100ms);
    std::cout << "figure: hanging name lookup, close of the speech service: "
              << std::chrono::duration<double, std::milli>(took).count() << " ms\n";
}

} // namespace
} // namespace orva
