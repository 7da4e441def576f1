// The journal across processes: an undo in a later run of orva-cli, and runs ended by SIGKILL.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "orva/core/engine.hpp"
#include "orva/database/database.hpp"
#include "tests/integration/undo/undo_sequence.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/sandbox.hpp"

namespace fs = std::filesystem;
using orva::test::read_file;
using orva::test::write_file;

namespace {

class UndoCliTest : public ::testing::Test {
  protected:
    orva::test::Sandbox box;
    fs::path project = box.root() / "project";
    fs::path data = box.root() / "data";

    void SetUp() override { fs::create_directories(project / "config"); }

    std::vector<std::string> run(const std::vector<std::string> &lines) {
        return orva::test::run_cli_json({project, data, box.environment()}, lines, box.home());
    }

    // Starts orva-cli on `lines` and kills it with SIGKILL after `delay`.
    void run_and_kill(const std::vector<std::string> &lines, std::chrono::milliseconds delay) {
        const auto input = box.root() / "input.txt";
        {
            std::ofstream in(input);
            for (const auto &line : lines)
                in << line << '\n';
        }
        const std::string cli = ORVA_CLI_PATH, project_arg = project.string(), data_arg = data.string();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int in = ::open(input.c_str(), O_RDONLY);
            const int out = ::open("/dev/null", O_WRONLY);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execl(cli.c_str(), cli.c_str(), "--json", "--project-root", project_arg.c_str(), "--data-root",
                    data_arg.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    orva::ORVADatabase store() { return orva::ORVADatabase(data / "database" / "orva.db"); }
};

TEST_F(UndoCliTest, ActionsInOneRunAreUndoneInTheNext) {
    write_file(box.home() / "Laporan" / "a.txt", "isi");
    const auto before = orva::test::tree_of(box.home());
    const auto first = run({"buat folder Arkib", "pindahkan folder Laporan ke Arkib", "sahkan"});
    ASSERT_EQ(first.size(), 3u);
    ASSERT_TRUE(fs::exists(box.home() / "Arkib" / "Laporan" / "a.txt")) << first[2];

    const auto second = run({"urungkan", "sahkan", "urungkan", "sahkan", "urungkan"});
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(second[0],
              orva::test::confirmation("Urungkan: pindahkan \u2018Laporan\u2019 kembali ke " + box.home().string()));
    EXPECT_EQ(second[1],
              "Tindakan diurungkan: \u2018Laporan\u2019 telah dipindahkan kembali ke " + box.home().string() + ".");
    EXPECT_TRUE(second[3].starts_with("Tindakan diurungkan: \u2018Arkib\u2019")) << second[3];
    EXPECT_EQ(second[4], orva::NOTHING_TO_UNDO);
    EXPECT_EQ(orva::test::tree_of(box.home()), before);
}

// The action happens before its transaction; a kill between the two loses the entry, never the
// other way round: every entry names a file that was made, and its audit row is there with it.
TEST_F(UndoCliTest, AKilledRunNeverLeavesAnEntryWithoutItsAction) {
    std::mt19937 rng(7);
    int next = 0;
    for (int round = 0; round < 8; ++round) {
        std::vector<std::string> lines;
        for (int i = 0; i < 40; ++i)
            lines.push_back("buat fail f" + std::to_string(next++) + ".txt");
        run_and_kill(lines, std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 400)(rng)));
    }
    auto db = store();
    const auto entries = db.recent_journal(1000);
    const auto audit = db.recent_audit(1000);
    std::set<std::int64_t> audited;
    for (const auto &row : audit)
        if (row.action == "create_file" && row.success == 1)
            audited.insert(row.id);
    std::set<std::int64_t> journalled;
    for (const auto &entry : entries) {
        journalled.insert(entry.audit_id);
        const auto record = nlohmann::json::parse(entry.record);
        EXPECT_TRUE(fs::exists(record["path"].get<std::string>())) << entry.record;
    }
    EXPECT_EQ(journalled, audited);
}

// An undo cut short by SIGKILL leaves its entry undoable (the file still there) or undone (the
// file in the trash), as the next run reads it; never marked undone with the file still in place,
// nor left open with the file gone.
TEST_F(UndoCliTest, AKilledUndoLeavesItsEntryUndoableOrUndone) {
    std::vector<std::string> made;
    for (int i = 0; i < 6; ++i)
        made.push_back("buat fail u" + std::to_string(i) + ".txt");
    run(made);
    std::mt19937 rng(11);
    for (int round = 0; round < 6; ++round) {
        run_and_kill({"urungkan", "sahkan", "urungkan", "sahkan"},
                     std::chrono::milliseconds(std::uniform_int_distribution<int>(10, 250)(rng)));
        // A trash helper the killed run started may still be finishing its move; give it time, as
        // a user's next start would.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The next run settles what the kill left "undoing", then the standing is read.
        run({"sejarah tindakan"});
        for (const auto &entry : store().recent_journal(100)) {
            const auto record = nlohmann::json::parse(entry.record);
            const bool present = fs::exists(record["path"].get<std::string>());
            EXPECT_NE(entry.state, "undoing") << entry.record;
            EXPECT_EQ(entry.state == "undone", !present) << entry.record;
        }
    }
}

} // namespace
