// The routing rows for applications, the web, the video site and system control, through
// `handle`, in a sandbox whose PATH holds only recording stand-ins.
#include <gtest/gtest.h>

#include "orva/core/engine.hpp"
#include "orva/setup/environment.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/stand_in_site.hpp"

namespace {

using orva::test::confirmation;
using orva::test::LQ;
using orva::test::RQ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orva::test::wait_recorded;
using Calls = std::vector<std::vector<std::string>>;

class PcRoutingTest : public orva::test::StandInSiteTest {
  protected:
    std::unique_ptr<orva::ORVACore> core;

    // The engine is built last, once the folders, the programs and the site's answers are in
    // place.
    void SetUp() override {
        StandInSiteTest::SetUp();
        for (const char *program : {"xdg-open", "google-chrome", "shutdown", "loginctl", "wpctl", "kill"})
            sandbox.add_recorder(program);
        // Unlike the recorders, this one must leave a file: it writes a few bytes to its third
        // argument, where the screenshot is to go.
        orva::test::add_script(sandbox, "import", "printf 'png' > \"$3\"");
        site.serve("/results", R"({"videoRenderer":{"videoId":"abcDEF12_-x"}})");
        fs::create_directories(sandbox.root() / "project" / "config");
        auto addresses = orva::service_addresses_from_environment();
        addresses.actions = orva::ActionsConfig{site.base_url(), 2s};
        core = std::make_unique<orva::ORVACore>(sandbox.root() / "project", sandbox.root() / "data", addresses);
    }

    struct Audit {
        std::string action, risk;
        bool success;
        bool operator==(const Audit &) const = default;
    };
    // Gives the rows oldest first, so back() is the latest action. The store returns them newest
    // first, hence the reversal; the cap of 1000 is far above what a test here writes.
    std::vector<Audit> audit() const {
        std::vector<Audit> rows;
        for (const auto &row : core->store().recent_audit(1000))
            rows.push_back({row.action, row.risk, row.success != 0});
        std::reverse(rows.begin(), rows.end()); // oldest first
        return rows;
    }
};

TEST_F(PcRoutingTest, ActionRowsRunAtOnceWithTheirAuditNames) {
    // Must exist before the "buka nota.txt" row, which is to open a file and not a website.
    orva::test::write_file(sandbox.home() / "nota.txt", "isi");
    struct Case {
        const char *line;
        std::string reply; // a prefix when it ends with "…"
        const char *action;
        const char *program; // the stand-in that must have been started, or nullptr
        std::vector<std::string> argv;
    };
    const std::string results = site.base_url() + "/results?search_query=";
    const Case cases[] = {
        {"status akses", "Akses ORVA: …", "access_status", nullptr, {}},
        {"main lagu Bunga",
         "Saya memainkan " + LQ + "Bunga" + RQ + " di YouTube.",
         "youtube_play",
         "xdg-open",
         {site.base_url() + "/watch?v=abcDEF12_-x&autoplay=1"}},
        {"Play video Bunga Raya on YouTube",
         "Saya memainkan " + LQ + "Bunga Raya" + RQ + " di YouTube.",
         "youtube_play",
         "xdg-open",
         {site.base_url() + "/watch?v=abcDEF12_-x&autoplay=1"}},
        {"cari lagu Bunga di YouTube",
         "Saya membuka carian YouTube untuk " + LQ + "Bunga" + RQ + ".",
         "youtube_search",
         "xdg-open",
         {results + "Bunga"}},
        {"buka github.com",
         "Laman https://github.com sedang dibuka.",
         "open_website",
         "xdg-open",
         {"https://github.com"}},
        {"buka Youtube",
         "Laman https://www.youtube.com sedang dibuka.",
         "open_website",
         "xdg-open",
         {"https://www.youtube.com"}},
        // An existing file wins over a name that only looks like a domain.
        {"buka nota.txt",
         "Lokasi sedang dibuka: " + (sandbox.home() / "nota.txt").string(),
         "open_path",
         "xdg-open",
         {(sandbox.home() / "nota.txt").string()}},
        {"buka berita.my", "Laman https://berita.my sedang dibuka.", "open_website", "xdg-open", {"https://berita.my"}},
        {"open Downloads",
         "Lokasi sedang dibuka: " + sandbox.downloads().string(),
         "open_path",
         "xdg-open",
         {sandbox.downloads().string()}},
        {"STATUS SISTEM", "Status sistem: RAM digunakan …", "system_status", nullptr, {}},
        {"tolong tangkap layar ini", "Screenshot disimpan di …", "screenshot", nullptr, {}},
        {"cari di web cuaca esok",
         "Saya membuka carian web untuk " + LQ + "cuaca esok" + RQ + ".",
         "web_search",
         "xdg-open",
         {"https://www.google.com/search?q=cuaca+esok"}},
        {"Searchkan google Nasi Lemak",
         "Saya membuka carian web untuk " + LQ + "Nasi Lemak" + RQ + ".",
         "web_search",
         "xdg-open",
         {"https://www.google.com/search?q=Nasi+Lemak"}},
        {"batal shutdown", "Jadual shutdown dibatalkan.", "cancel_shutdown", "shutdown", {"-c"}},
        {"senyap", "Volume telah mute/unmute.", "volume_mute", "wpctl", {"set-mute", "@DEFAULT_AUDIO_SINK@", "toggle"}},
        {"tolong turunkan sikit bunyi",
         "Volume telah diturunkan.",
         "volume_down",
         "wpctl",
         {"set-volume", "@DEFAULT_AUDIO_SINK@", "2%-"}},
    };
    for (const auto &c : cases) {
        // Recorders keep their calls from earlier rows, so the count before the line is noted. The
        // first xdg-open row finds 0 and waits for 1, the next finds 1 and waits for 2.
        std::map<std::string, std::size_t> before;
        if (c.program)
            before[c.program] = sandbox.recorded(c.program).size();
        const std::string reply = core->handle(c.line);
        // The ellipsis is three bytes in UTF-8, so taking off 3 leaves the fixed start: "Akses
        // ORVA: …" is compared as "Akses ORVA: ".
        if (c.reply.ends_with("…"))
            EXPECT_TRUE(reply.starts_with(c.reply.substr(0, c.reply.size() - 3))) << c.line << "\n" << reply;
        else
            EXPECT_EQ(reply, c.reply) << c.line;
        ASSERT_FALSE(audit().empty());
        // The same risk and success are expected of all rows here, since none of them waits for a
        // confirmation.
        EXPECT_EQ(audit().back(), (Audit{c.action, "safe", true})) << c.line;
        if (c.program) {
            // The program may record its call after handle has returned, so this waits for one
            // call more than before.
            const auto calls = wait_recorded(sandbox, c.program, before[c.program] + 1);
            // Stops if no new call came: back() would otherwise give an earlier row's call or read
            // an empty list.
            ASSERT_GT(calls.size(), before[c.program]) << c.line;
            EXPECT_EQ(calls.back(), c.argv) << c.line;
        }
    }
}

TEST_F(PcRoutingTest, ConfirmedRowsAskFirst) {
    struct Case {
        const char *line;
        const char *description;
        const char *action;
    };
    // Minutes are shown without leading zeros: 000123456789012345678901 becomes
    // 123456789012345678901, whose 21 digits are too many for a 64-bit integer. Zero minutes, or a
    // number with no unit as in "shutdown 5", asks about now.
    const Case cases[] = {
        {"tutup Chrome", "Tutup aplikasi Chrome? Kerja yang belum disimpan mungkin hilang.", "close_app"},
        // The computer is not an application: these reach the shutdown row.
        {"tutup komputer", "Shutdown komputer sekarang?", "shutdown"},
        {"tolong tutup komputer", "Shutdown komputer sekarang?", "shutdown"},
        {"tutup pc", "Shutdown komputer sekarang?", "shutdown"},
        {"tutup laptop", "Shutdown komputer sekarang?", "shutdown"},
        // However large, the minutes asked about are the ones typed.
        {"shutdown dalam 99999999999 minit", "Shutdown komputer dalam 99999999999 minit?", "shutdown"},
        {"restart dalam 000123456789012345678901 minit", "Restart komputer dalam 123456789012345678901 minit?",
         "restart"},
        {"shutdown dalam 10 minit", "Shutdown komputer dalam 10 minit?", "shutdown"},
        {"shutdown dalam 0 minit", "Shutdown komputer sekarang?", "shutdown"},
        {"shutdown 5", "Shutdown komputer sekarang?", "shutdown"},
        {"batalkan shutdown", "Shutdown komputer sekarang?", "shutdown"},
        {"matikan pc selepas 15 minutes", "Shutdown komputer dalam 15 minit?", "shutdown"},
        {"restart dalam 3 minit", "Restart komputer dalam 3 minit?", "restart"},
        {"mulakan semula komputer", "Restart komputer sekarang?", "restart"},
        {"kunci komputer", "Kunci komputer sekarang? Anda perlu log masuk semula.", "lock_pc"},
        {"tolong lock laptop saya", "Kunci komputer sekarang? Anda perlu log masuk semula.", "lock_pc"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(core->handle(c.line), confirmation(c.description)) << c.line;
        // An empty optional must stop the test here, as the next line dereferences it.
        ASSERT_TRUE(core->confirmations().pending().has_value()) << c.line;
        EXPECT_EQ(core->confirmations().pending()->audit_action, c.action) << c.line;
        // Declines, so the next row does not begin with this question still open.
        core->handle("batal");
    }
    for (const char *program : {"shutdown", "loginctl", "kill"})
        EXPECT_TRUE(sandbox.recorded(program).empty()) << program;
}

TEST_F(PcRoutingTest, ConfirmedMinutesReachTheProgramExactly) {
    // This line only asks; the program starts with the "sahkan" that follows. The number is beyond
    // 32 bits and must arrive digit for digit.
    core->handle("shutdown dalam 99999999999 minit");
    core->handle("sahkan");
    core->handle("restart dalam ٢٠ minit"); // Arabic-Indic digits
    core->handle("sahkan");
    // Restart goes through the same program with -r, so one recorder holds both calls; the
    // Arabic-Indic digits arrive as ASCII 20.
    EXPECT_EQ(wait_recorded(sandbox, "shutdown", 2), (Calls{{"-h", "+99999999999"}, {"-r", "+20"}}));
}

TEST_F(PcRoutingTest, PowerProgramsAreNotOpenedAsApplications) {
    const std::string refusal = "ORVA tidak membuka program kuasa secara terus. Gunakan " + LQ + "shutdown" + RQ +
                                ", " + LQ + "restart" + RQ + " atau " + LQ + "kunci komputer" + RQ +
                                " supaya pengesahan diminta.";
    // Stand-ins that would record a start, under every name a line below could reach.
    for (const char *program : {"reboot", "poweroff", "halt", "logoff", "gnome-session-quit", "gtk-launch"})
        sandbox.add_recorder(program);
    fs::create_directories(sandbox.root() / "sbin");
    fs::create_symlink(sandbox.bin() / "shutdown", sandbox.root() / "sbin" / "poweroff");
    // The same refusal is due whatever the spelling: capitals, a full path, an .exe ending, quotes
    // or a Windows path.
    const std::string lines[] = {"buka shutdown",
                                 "buka reboot",
                                 "open POWEROFF",
                                 "buka " + (sandbox.root() / "sbin" / "poweroff").string(),
                                 "buka logoff.exe",
                                 "buka \"halt\"",
                                 "lancarkan C:\\Windows\\System32\\shutdown.exe",
                                 "buka gnome-session-quit"};
    for (const auto &line : lines)
        EXPECT_EQ(core->handle(line), refusal) << line;
    // One failed row for each of the eight lines. Checked before the shutdown-timer line below,
    // which is not part of this count.
    EXPECT_EQ(audit(), std::vector<Audit>(std::size(lines), Audit{"open_app", "safe", false}));
    // gtk-launch and xdg-open are included because a line might reach a program through them and
    // not by its own name.
    for (const char *program :
         {"shutdown", "reboot", "poweroff", "halt", "logoff", "gnome-session-quit", "gtk-launch", "xdg-open"})
        EXPECT_TRUE(sandbox.recorded(program).empty()) << program;
    // A name that merely contains one of them is an ordinary application.
    EXPECT_EQ(core->handle("buka shutdown-timer"),
              "Aplikasi " + LQ + "shutdown-timer" + RQ + " tidak ditemui dalam Windows Start Menu.");
}

TEST_F(PcRoutingTest, ABrowserNamedEarlierInTheLineCarriesOver) {
    // The line is split at "kemudian" into three steps, with the replies numbered. Chrome is named
    // in the first step alone, yet the later two must open in it.
    EXPECT_EQ(core->handle("buka YouTube di Chrome kemudian main lagu Bunga kemudian cari video Kucing on youtube"),
              "1. Baik, saya membuka YouTube di Chrome.\n"
              "2. Saya memainkan " +
                  LQ + "Bunga" + RQ +
                  " di YouTube.\n"
                  "3. Saya membuka carian YouTube untuk " +
                  LQ + "Kucing" + RQ + ".");
    // The programs may record in a different order from the steps, so the calls are compared
    // through in_any_order; the expected list must follow the order it gives.
    EXPECT_EQ(orva::test::in_any_order(wait_recorded(sandbox, "google-chrome", 3)),
              (Calls{{site.base_url() + "/results?search_query=Kucing"},
                     {site.base_url() + "/watch?v=abcDEF12_-x&autoplay=1"},
                     {"https://www.youtube.com"}}));
    EXPECT_TRUE(sandbox.recorded("xdg-open").empty());
    // The next line starts without a browser.
    core->handle("main lagu Bunga");
    // The same command that went to Chrome above now reaches the default opener.
    EXPECT_EQ(wait_recorded(sandbox, "xdg-open").size(), 1u);
}

TEST_F(PcRoutingTest, AnApplicationThatCannotOpenIsAuditedAsFailed) {
    EXPECT_EQ(core->handle("buka photoshop"),
              "Aplikasi " + LQ + "photoshop" + RQ + " tidak ditemui dalam Windows Start Menu.");
    // The failure is still recorded, as a single row; its risk stays "safe" because opening an
    // application asks for no confirmation here.
    EXPECT_EQ(audit(), (std::vector<Audit>{{"open_app", "safe", false}}));
}

} // namespace
