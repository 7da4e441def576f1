/*
 * Runs real child programs through the process layer and checks what comes back: the captured
 * streams, the exit code, the time limit, and who is still alive afterwards. run starts and waits
 * in one call; Process::start gives a result whose value is empty on failure and whose handle a
 * test then waits on, signals or destroys. Tests about grandchildren get the pid out through a
 * marker file or the captured output, then poll pid_alive, since a killed process may take a
 * moment to vanish. Marker names carry the test's own pid so that parallel runs do not share a
 * file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>

#include "orva/platform/process.hpp"
#include "tests/support/process_state.hpp"

using namespace std::chrono_literals;
using orva::platform::end_running_children;
using orva::platform::Process;
using orva::platform::ProcessOutput;
using orva::platform::run;

using orva::test::pid_alive;

TEST(Process, CapturesBothStreamsSeparatelyWithExitCode) {
    auto r = run({"/bin/sh", "-c", "printf out; printf err >&2; exit 3"});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.out, "out");
    EXPECT_EQ(r.err, "err");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_FALSE(r.timed_out);
    // The exit code alone makes ok() false here: the child started and stayed inside its time.
    EXPECT_FALSE(r.ok());
}

TEST(Process, ArgumentsAreNeverReadByAShell) {
    // Holds a separator, a command substitution, both kinds of quote and a glob. printf %s repeats
    // its argument unchanged, so any splitting or expansion on the way would show in the output.
    const std::string tricky = "a b; echo injected $(id) 'q' \"dq\" *";
    auto r = run({"printf", "%s", tricky});
    ASSERT_TRUE(r.ok()) << r.start_error << r.err;
    EXPECT_EQ(r.out, tricky);
}

TEST(Process, TalkativeChildWritingBothStreamsDoesNotStall) {
    // Far more than a pipe buffer on each stream, interleaved.
    auto r = run({"/bin/sh", "-c",
                  "i=0; while [ $i -lt 2000 ]; do "
                  "printf '%0100d\\n' $i; printf '%0100d\\n' $i >&2; i=$((i+1)); done"},
                 30s);
    ASSERT_TRUE(r.ok());
    // Each line is 100 zero-padded digits and a newline, 101 bytes, so 2000 lines make 202000
    // bytes on each stream.
    EXPECT_EQ(r.out.size(), 2000u * 101);
    EXPECT_EQ(r.err.size(), 2000u * 101);
}

TEST(Process, CaptureCapKeepsDrainingWithoutStalling) {
    Process::Options options;
    options.max_capture_bytes = 10;
    // head succeeds only if all of its million bytes are taken. Were reading to stop at the cap,
    // it would block on a full pipe until the limit, and ok() would fail.
    auto r = run({"/bin/sh", "-c", "head -c 1000000 /dev/zero"}, 30s, options);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.out.size(), 10u);
}

TEST(Process, StandardInputIsClosed) {
    // cat copies its input until end of file, so a quick success with no output means it met the
    // end at once. An inherited terminal would hold it until the limit.
    auto r = run({"cat"}, 10s);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.out, "");
}

TEST(Process, TimeLimitKillsTheWholeGroup) {
    const auto marker = std::filesystem::temp_directory_path() / ("orva-grandchild-" + std::to_string(::getpid()));
    const auto start = std::chrono::steady_clock::now();
    // The shell starts a grandchild that would outlive a kill of the shell alone.
    auto r = run({"/bin/sh", "-c", "sleep 30 & echo $! > '" + marker.string() + "'; wait"}, 300ms);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.timed_out);
    // Death by a signal is reported the way a shell does it, as 128 plus the signal number: 137
    // for SIGKILL.
    EXPECT_EQ(r.exit_code, 128 + SIGKILL);
    // Far above the 300ms limit but well below the 30 seconds of the sleep, so waiting for the
    // grandchild to finish would fail here.
    EXPECT_LT(took, 10s);
    std::ifstream in(marker);
    // Stays 0 if the marker is missing or empty, and the assertion below then stops the test
    // before a meaningless pid is polled.
    int grandchild = 0;
    in >> grandchild;
    std::filesystem::remove(marker);
    ASSERT_GT(grandchild, 0);
    // The grandchild was in the group; give the kernel a moment to take it down.
    for (int i = 0; i < 100 && pid_alive(grandchild); ++i)
        std::this_thread::sleep_for(10ms);
    // It is our grandchild's child, not ours, so once killed init reaps it.
    EXPECT_FALSE(pid_alive(grandchild));
}

TEST(Process, ChildExitIsNotHeldUpByABackgroundGrandchildOnThePipes) {
    const auto start = std::chrono::steady_clock::now();
    // The background sleep inherits the shell's output pipes, which therefore reach no end of file
    // for 5 seconds. The 4 second bound tells a wait that ends with the child from one that ends
    // with the pipes, and the line already written must still be collected.
    auto r = run({"/bin/sh", "-c", "sleep 5 & echo done"}, 30s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.out, "done\n");
}

TEST(Process, StartFailureCarriesTheSystemsDescription) {
    auto p = Process::start({"orva-no-such-program-xyz"});
    EXPECT_FALSE(p.value.has_value());
    EXPECT_EQ(p.failure, orva::platform::Failure::NotStarted);
    // The detail is the system's error text, then the program as it was asked for.
    EXPECT_EQ(p.detail, "No such file or directory: orva-no-such-program-xyz");
    auto r = run({"orva-no-such-program-xyz"});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.start_error.empty());
}

TEST(Process, TerminateAndKillReachARunningChild) {
    // Each signal gets a child of its own, as the first is gone after its wait. The expected codes
    // are 143 for SIGTERM and 137 for SIGKILL, and neither counts as a timeout.
    for (int signal : {SIGTERM, SIGKILL}) {
        auto p = Process::start({"sleep", "30"});
        ASSERT_TRUE(p.value.has_value());
        EXPECT_TRUE(p->running());
        signal == SIGTERM ? p->terminate() : p->kill();
        auto out = p->wait(10s);
        EXPECT_FALSE(out.timed_out);
        EXPECT_EQ(out.exit_code, 128 + signal);
        EXPECT_FALSE(p->running());
    }
}

TEST(Process, EndingTheRunningChildrenFreesAWaiterAndSparesTheReaped) {
    // Already waited on when the sweep below runs, though its handle stays in scope; it must not
    // count as running any more.
    auto done = Process::start({"true"});
    ASSERT_TRUE(done.value.has_value());
    EXPECT_EQ(done->wait(10s).exit_code, 0);

    // A shell that started a grandchild, waited on by another thread as a command would be.
    auto shell = Process::start_shell({"sleep 30 & echo $!; wait"});
    ASSERT_TRUE(shell.value.has_value());
    ProcessOutput out;
    // The thread writes out by reference, so out may be read only after the join.
    std::thread waiter([&] { out = shell->wait(60s); });
    while (!pid_alive(shell->pid()))
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms); // let the shell start its grandchild
    const auto started = std::chrono::steady_clock::now();
    EXPECT_GE(end_running_children(), 1u);
    waiter.join();
    // Below both the 30 second sleep and the 60 second wait, so only the kill can have freed the
    // waiter in time.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(out.exit_code, 128 + SIGKILL);
    // The shell printed $! as its only output. Text without a number gives 0, which the next
    // assertion catches.
    const int grandchild = std::atoi(out.out.c_str());
    ASSERT_GT(grandchild, 0);
    for (int i = 0; i < 100 && pid_alive(grandchild); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(pid_alive(grandchild));
    // Nothing is left to end: the first child and the shell have both been waited on.
    EXPECT_EQ(end_running_children(), 0u);
}

TEST(Process, DestroyingARunningProcessKillsIt) {
    int pid = 0;
    {
        auto p = Process::start({"sleep", "30"});
        ASSERT_TRUE(p.value.has_value());
        pid = p->pid();
    }
    // Checked at once, without the polling used for grandchildren, so the destructor must not
    // return before the child is gone.
    EXPECT_FALSE(pid_alive(pid));
}

TEST(Process, DetachedStartRunsOnItsOwnWithOutputDiscarded) {
    const auto marker = std::filesystem::temp_directory_path() / ("orva-detached-" + std::to_string(::getpid()));
    // A file left by an earlier run with the same pid would satisfy the poll below before the
    // child had written anything.
    std::filesystem::remove(marker);
    ASSERT_TRUE(Process::start_detached(
                    {"/bin/sh", "-c", "echo noise; echo noise >&2; echo $$ > '" + marker.string() + "'; sleep 0.2"})
                    .ok());
    for (int i = 0; i < 200 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(marker));
    std::filesystem::remove(marker);

    const auto failed = Process::start_detached({"orva-no-such-program-xyz"});
    EXPECT_FALSE(failed.ok());
    EXPECT_NE(failed.detail.find("No such file or directory"), std::string::npos);
}

TEST(Process, FindExecutableFollowsPath) {
    const auto dir = std::filesystem::temp_directory_path() / ("orva-path-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto tool = dir / "orva-tool";
    const auto plain = dir / "orva-plain";
    std::ofstream(tool) << "#!/bin/sh\n";
    std::ofstream(plain) << "text\n";
    // Only this file gets the execute bit; the plain one keeps the mode it was created with.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(dir / "orva-folder");

    // Copied into a string before PATH changes, because setenv may invalidate the pointer getenv
    // returned. The copy also restores PATH at the end.
    const std::string old_path = std::getenv("PATH");
    ::setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
    EXPECT_EQ(orva::platform::find_executable("orva-tool"), tool);
    EXPECT_FALSE(orva::platform::find_executable("orva-plain"));  // not executable
    EXPECT_FALSE(orva::platform::find_executable("orva-folder")); // not a file
    EXPECT_FALSE(orva::platform::find_executable("orva-missing"));
    EXPECT_FALSE(orva::platform::find_executable(""));
    EXPECT_EQ(orva::platform::find_executable(tool.string()), tool);
    ::setenv("PATH", old_path.c_str(), 1);
    std::filesystem::remove_all(dir);
}

namespace {

// Every way a child starts hands it the environment without the cloud key, in any letter case.
TEST(Process, NoChildInheritsTheCloudKey) {
    const char *names[] = {"GEMINI_API_KEY", "GOOGLE_API_KEY", "Gemini_Api_Key"};
    for (const char *name : names)
        ::setenv(name, "AIzaORVA-child-key", 1);
    ::setenv("ORVA_CHILD_MARK", "nampak", 1);
    const auto marker = std::filesystem::temp_directory_path() / ("orva-env-" + std::to_string(::getpid()));
    std::filesystem::remove(marker);

    const auto direct = run({"/usr/bin/env"}, 10s);
    const auto shell = orva::platform::run_shell({"/usr/bin/env"}, 10s);
    // Written under another name and then renamed, so the poll below cannot find a half-written
    // marker.
    ASSERT_TRUE(Process::start_detached({"/bin/sh", "-c",
                                         "/usr/bin/env > '" + marker.string() + ".tmp' && mv '" + marker.string() +
                                             ".tmp' '" + marker.string() + "'"})
                    .ok());
    for (int i = 0; i < 300 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(10ms);
    std::ifstream in(marker);
    const std::string detached((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(marker);

    for (const auto &seen : {direct.out, shell.out, detached}) {
        // The harmless variable must be there first; otherwise an empty listing would pass the
        // check for the key.
        EXPECT_NE(seen.find("ORVA_CHILD_MARK=nampak"), std::string::npos) << seen;
        EXPECT_EQ(seen.find("AIzaORVA"), std::string::npos) << seen;
    }
    // ORVA itself still reads its key.
    EXPECT_STREQ(std::getenv("GEMINI_API_KEY"), "AIzaORVA-child-key");
    // The environment is shared by the whole test process, so the names are removed again for
    // tests that run later.
    for (const char *name : names)
        ::unsetenv(name);
    ::unsetenv("ORVA_CHILD_MARK");
}

} // namespace
