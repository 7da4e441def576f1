#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "tests/integration/commands/commands_fixture.hpp"

namespace orva::test {
namespace {

using namespace std::chrono_literals;

// Running, not merely waiting to be reaped: a killed orphan stays a zombie until init reaps it.
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const auto state = line.find(") ");
    return state != std::string::npos && line[state + 2] != 'Z';
}

pid_t read_pid(const std::filesystem::path &file) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
        std::ifstream in(file);
        pid_t pid = 0;
        if (in >> pid && pid > 0)
            return pid;
        std::this_thread::sleep_for(20ms);
    }
    return 0;
}

using StopActionTest = CommandsTest;

// A confirmed command that would run for a minute: the stop ends it and the child it started,
// the line answers at once, and the audit row says who ended it.
TEST_F(StopActionTest, AStopEndsTheRunningCommandsWholeTree) {
    const auto pid_file = box.root() / "grandchild.pid";
    ASSERT_TRUE(core->handle("cmd: sleep 60 & echo $! > '" + pid_file.string() + "'; wait")
                    .text.starts_with("PENGESAHAN DIPERLUKAN"));
    auto running = std::async(std::launch::async, [this] { return core->handle("sahkan"); });
    const pid_t grandchild = read_pid(pid_file);
    ASSERT_GT(grandchild, 0);
    ASSERT_TRUE(alive(grandchild));

    const auto asked = std::chrono::steady_clock::now();
    core->stop();
    ASSERT_EQ(running.wait_for(5s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
    EXPECT_EQ(running.get().text, "Tindakan dihentikan oleh pengguna.");
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(alive(grandchild));

    const auto rows = audit();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().action, "run_cmd");
    EXPECT_FALSE(rows.back().success);
    EXPECT_NE(rows.back().details.find("dihentikan oleh pengguna"), std::string::npos);

    // The next line runs as usual.
    EXPECT_TRUE(core->handle("cmd: echo hai").text.starts_with("PENGESAHAN DIPERLUKAN"));
    EXPECT_EQ(core->handle("sahkan").text, "Arahan CMD berjaya.\nhai");
}

// A stop with no line running changes nothing for the next one.
TEST_F(StopActionTest, AStopBetweenLinesIsForgotten) {
    core->stop();
    EXPECT_EQ(core->handle("2 + 3").text, core->handle("2 + 3").text);
    EXPECT_EQ(core->handle("2 + 3").text.find("dihentikan"), std::string::npos);
}

} // namespace
} // namespace orva::test
