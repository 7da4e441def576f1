// PC commands through the real orva-cli in a sandbox: replies, audit rows and the argument
// vectors of the desktop programs it started (recording stand-ins).
#include <gtest/gtest.h>

#include "orva/core/engine.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/loopback_http.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/stand_ins.hpp"

namespace {

using orva::test::confirmation;
using orva::test::LQ;
using orva::test::RQ;

namespace fs = std::filesystem;
using orva::test::Sandbox;
using orva::test::wait_recorded;
using Calls = std::vector<std::vector<std::string>>;

// Eleven lines go to one run, so a question asked on one line is still pending when the next line
// answers it. The checks then compare the replies, the recorded program calls and the audit rows
// with each other.
TEST(CliPcCommands, ADayOfDesktopCommands) {
    Sandbox sandbox;
    orva::test::only_stand_ins_on_path(sandbox);
    // The commands below include a shutdown and a screen lock, so the programs they start have to
    // be recorders and not the real ones.
    for (const char *program : {"xdg-open", "google-chrome", "shutdown", "loginctl", "wpctl", "kill"})
        sandbox.add_recorder(program);
    // This screenshot program writes "png" to its third argument. Reading that text back through
    // the path in the reply shows that the reply names the file the program was told to write.
    orva::test::add_script(sandbox, "import", "printf 'png' > \"$3\"");
    orva::test::LoopbackHttpServer site;
    // The page offers a shelf entry before the video entry. The watch address expected below
    // carries Bunga_12345, so the first videoId on the page is not simply taken.
    site.serve("/results",
               R"({"shelfRenderer":{"videoId":"SHELF000000"}},{"videoRenderer":{"videoId":"Bunga_12345"}})");
    fs::create_directories(sandbox.root() / "project" / "config");

    orva::test::CliRun run;
    run.project_root = sandbox.root() / "project";
    run.data_root = sandbox.root() / "data";
    // Search and playback go to the loopback server through this variable, while plainly opening
    // YouTube still uses the public address, as the recorded browser calls show.
    run.environment = {{"ORVA_YOUTUBE_URL", site.base_url()}};
    const auto replies =
        orva::test::run_cli_json(run, {"buka YouTube di Chrome kemudian main lagu Bunga", "tutup chrome", "batal",
                                       "status sistem", "ambil screenshot", "shutdown dalam 10 minit", "sahkan",
                                       "batal shutdown", "kunci komputer", "ya", "naikkan volume"});
    // The checks below index replies up to 10, so a shorter list must end the test here.
    ASSERT_EQ(replies.size(), 11u);
    // "kemudian" joins two commands in one line. They share one numbered reply but leave two
    // separate audit rows.
    EXPECT_EQ(replies[0],
              "1. Baik, saya membuka YouTube di Chrome.\n2. Saya memainkan " + LQ + "Bunga" + RQ + " di YouTube.");
    EXPECT_EQ(replies[1], confirmation("Tutup aplikasi chrome? Kerja yang belum disimpan mungkin hilang."));
    // "batal" answers the pending question about closing chrome, which is why no kill call is
    // expected further down.
    EXPECT_EQ(replies[2], "Baik, tindakan dibatalkan. Tiada perubahan dibuat.");
    // The memory figures depend on the machine, so only the fixed start of the reply is compared.
    EXPECT_TRUE(replies[3].starts_with("Status sistem: RAM digunakan ")) << replies[3];
    const auto folder = sandbox.pictures() / "ORVA Screenshots";
    // The rest of the file name differs from run to run. The test stops here on a mismatch because
    // the next line cuts the fixed words off the reply to get the path.
    ASSERT_TRUE(replies[4].starts_with("Screenshot disimpan di " + (folder / "ORVA-").string())) << replies[4];
    EXPECT_EQ(orva::test::read_file(replies[4].substr(std::string("Screenshot disimpan di ").size())), "png");
    EXPECT_EQ(replies[5], confirmation("Shutdown komputer dalam 10 minit?"));
    EXPECT_EQ(replies[6],
              "Arahan shutdown dijadualkan dalam 10 minit. Taip " + LQ + "batal shutdown" + RQ + " untuk membatalkan.");
    // The shutdown question was already answered by "sahkan", so "batal shutdown" is a command of
    // its own that withdraws the schedule, not an answer to a question.
    EXPECT_EQ(replies[7], "Jadual shutdown dibatalkan.");
    EXPECT_EQ(replies[8], confirmation("Kunci komputer sekarang? Anda perlu log masuk semula."));
    EXPECT_EQ(replies[9], "Komputer telah dikunci.");
    EXPECT_EQ(replies[10], "Volume telah dinaikkan.");

    // The two browser launches may be recorded in either order, so the test waits for both and
    // compares them without regard to order.
    EXPECT_EQ(orva::test::in_any_order(wait_recorded(sandbox, "google-chrome", 2)),
              (Calls{{site.base_url() + "/watch?v=Bunga_12345&autoplay=1"}, {"https://www.youtube.com"}}));
    // Only the song title reaches the search; the command words "main lagu" are left out.
    EXPECT_EQ(site.requests().at(0).params.find("search_query")->second, "Bunga");
    // "dalam 10 minit" becomes the argument +10, and the later cancellation is a second call with
    // -c.
    EXPECT_EQ(sandbox.recorded("shutdown"), (Calls{{"-h", "+10"}, {"-c"}}));
    EXPECT_EQ(sandbox.recorded("loginctl"), Calls{{"lock-session"}});
    // The round brackets build three equal calls. One "naikkan volume" is therefore three steps of
    // 2%, 6% in all.
    EXPECT_EQ(sandbox.recorded("wpctl"), Calls(3, {"set-volume", "@DEFAULT_AUDIO_SINK@", "2%+"}));
    // Neither fallback nor cancelled action may leak through: the close request ended before kill,
    // and the Chrome request did not go to xdg-open.
    EXPECT_TRUE(sandbox.recorded("kill").empty());
    EXPECT_TRUE(sandbox.recorded("xdg-open").empty());

    struct Row {
        std::string action, risk;
        std::int64_t success;
        std::string details; // a prefix when it ends with "…"
    };
    // Eleven replies give nine rows: the first line gives two, the three questions give none, and
    // the other seven lines give one each. The cancelled close_app keeps a fixed note with success
    // 0, not the reply text.
    const Row expected[] = {
        {"open_in_browser", "safe", 1, "Baik, saya membuka YouTube di Chrome."},
        {"youtube_play", "safe", 1, "Saya memainkan " + LQ + "Bunga" + RQ + " di YouTube."},
        {"close_app", "critical", 0, "Dibatalkan pengguna"},
        {"system_status", "safe", 1, "Status sistem: …"},
        {"screenshot", "safe", 1, "Screenshot disimpan di …"},
        {"shutdown", "critical", 1, replies[6]},
        {"cancel_shutdown", "safe", 1, "Jadual shutdown dibatalkan."},
        {"lock_pc", "critical", 1, "Komputer telah dikunci."},
        {"volume_up", "safe", 1, "Volume telah dinaikkan."},
    };
    // Rows come newest first and are reversed to follow the order of the commands.
    auto rows = orva::ORVADatabase(sandbox.root() / "data" / "database" / "orva.db").recent_audit(100);
    std::reverse(rows.begin(), rows.end());
    // Equal sizes keep the index into expected within bounds in the loop below.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].action, expected[i].action);
        EXPECT_EQ(rows[i].risk, expected[i].risk) << rows[i].action;
        EXPECT_EQ(rows[i].success, expected[i].success) << rows[i].action;
        const auto &details = expected[i].details;
        // The ellipsis takes three bytes in UTF-8, so dropping 3 leaves exactly the prefix:
        // "Screenshot disimpan di …" has 26 bytes and 23 remain.
        if (details.ends_with("…"))
            EXPECT_TRUE(rows[i].details.starts_with(details.substr(0, details.size() - 3))) << rows[i].details;
        else
            EXPECT_EQ(rows[i].details, details) << rows[i].action;
    }
}

} // namespace
