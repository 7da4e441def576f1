// The system report and the screenshot against the machine itself, no stand-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <thread>

#include "orva/actions/windows_actions.hpp"
#include "orva/platform/environment.hpp"
#include "orva/platform/process.hpp"
#include "tests/support/stand_ins.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A command that fails is recorded with EXPECT, since ASSERT cannot be used in a function that
// returns a value, and whatever it printed still goes back. The callers stop at their own
// ASSERT_GT when that output held no figures.
std::string output_of(const std::vector<std::string> &argv) {
    const auto r = orva::platform::run(argv, 10s);
    EXPECT_TRUE(r.ok()) << argv.front() << ": " << r.start_error << r.err;
    return r.out;
}

TEST(RealSystem, MemoryLoadMatchesFree) {
    // "Mem:" total used free shared buff/cache available, in bytes.
    std::istringstream free_out(output_of({"free", "-b"}));
    std::string line;
    // Both start at zero, so output without a "Mem:" line is caught below before anything is
    // divided by the total.
    double total = 0, available = 0;
    while (std::getline(free_out, line)) {
        if (!line.starts_with("Mem:"))
            continue;
        std::istringstream fields(line.substr(4));
        double used, free, shared, cache;
        fields >> total >> used >> free >> shared >> cache >> available;
    }
    ASSERT_GT(total, 0);
    const auto status = orva::WindowsActions().system_status();
    // Load is what is not available, so cache that can be given back does not count: 16000 total
    // with 4000 available gives 100 * 12000 / 16000 = 75.
    const int theirs = static_cast<int>(std::lround(100.0 * (total - available) / total));
    // Memory moves between the two reads; one point either way is rounding and drift.
    EXPECT_NEAR(status.data->at("ram").get<int>(), theirs, 1) << status.message;
    EXPECT_NE(status.message.find("RAM digunakan " + std::to_string(status.data->at("ram").get<int>()) + "%."),
              std::string::npos);
}

TEST(RealSystem, DiskSpaceMatchesDf) {
    const auto home = orva::platform::home_dir();
    std::istringstream df_out(output_of({"df", "-B1", "--output=avail,size", home.string()}));
    std::string header;
    // The column names come first. Left in place, they would make the read into avail fail and
    // size would stay 0.
    std::getline(df_out, header);
    double avail = 0, size = 0;
    df_out >> avail >> size;
    ASSERT_GT(size, 0);
    const auto status = orva::WindowsActions().system_status();
    constexpr double GIB = 1073741824.0;
    EXPECT_NEAR(status.data->at("disk_free").get<double>(), avail / GIB, 0.05) << status.message;
    char total[32];
    // The total is compared as text with one decimal: a disk of 536870912000 bytes must be
    // reported as "500.0 GB", so a GB in the message is 2^30 bytes.
    std::snprintf(total, sizeof total, " GB daripada %.1f GB.", size / GIB);
    EXPECT_NE(status.message.find(total), std::string::npos) << status.message << " / " << total;
}

// An X server of its own on the first free display number.
struct VirtualScreen {
    std::optional<orva::platform::Process> server;
    int display = -1;
};
VirtualScreen start_xvfb(int width, int height) {
    VirtualScreen screen;
    // One deadline for the whole search: a server that never comes up fails the test in
    // seconds instead of holding the run.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    for (int n = 90; n < 190 && !screen.server && std::chrono::steady_clock::now() < deadline; ++n) {
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") || fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
            continue;
        auto server = orva::platform::Process::start({"Xvfb", ":" + std::to_string(n), "-screen", "0",
                                                      std::to_string(width) + "x" + std::to_string(height) + "x24",
                                                      "-nolisten", "tcp"},
                                                     orva::platform::ProcessOptions{.capture = false});
        // A program that cannot be started would fail the same way on the next number, so the
        // search ends with display still -1.
        if (!server)
            break;
        // Each number gets at most 500 waits of 10 ms, about 5 s. A server that exits early, for
        // instance because another took the number first, ends the wait at once and the next
        // number is tried.
        for (int i = 0; i < 500 && server->running() && std::chrono::steady_clock::now() < deadline; ++i) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
                screen.server = std::move(server.value);
                screen.display = n;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
    }
    return screen;
}

// Reads four bytes, most significant first: 00 00 03 20 becomes 800. The caller must make sure
// that at + 4 bytes exist. Without the unsigned cast a byte above 0x7f could be sign-extended and
// overwrite the higher bits.
std::uint32_t big_endian(const std::string &bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

TEST(RealSystem, ScreenshotUnderXvfbIsAPngOfTheScreensSize) {
    if (!orva::platform::find_executable("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    const auto import = orva::platform::find_executable("import");
    ASSERT_TRUE(import) << "ImageMagick's import is not installed";
    auto screen = start_xvfb(800, 600);
    ASSERT_GE(screen.display, 0) << "no X display came up within 15 s";

    orva::test::Sandbox sandbox;
    // ImageMagick alone, so a Wayland tool installed here cannot be picked first.
    fs::create_symlink(*import, sandbox.bin() / "import");
    // PATH is narrowed only now, after Xvfb has been started and the full path of import has been
    // found.
    orva::test::only_stand_ins_on_path(sandbox);
    const auto old_display = orva::platform::get_env("DISPLAY");
    ::setenv("DISPLAY", (":" + std::to_string(screen.display)).c_str(), 1);
    const auto result = orva::WindowsActions().screenshot();
    // Put back before the first ASSERT, which would leave the test with DISPLAY still pointing at
    // the virtual screen.
    old_display ? ::setenv("DISPLAY", old_display->c_str(), 1) : ::unsetenv("DISPLAY");

    ASSERT_TRUE(result.success) << result.message;
    const auto png = orva::test::read_file(result.data->at("path").get<std::string>());
    // Signature (8 bytes), chunk length (4), "IHDR" (4), width (4) and height (4) make 24, so the
    // reads below stay inside the file.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(big_endian(png, 16), 800u);
    EXPECT_EQ(big_endian(png, 20), 600u);
}

} // namespace
