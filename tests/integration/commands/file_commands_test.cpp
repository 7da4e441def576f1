// The file and shell rows end to end through handle: replies, pending actions and audit rows.
#include "orva/actions/windows_actions.hpp"
#include "orva/platform/process.hpp"
#include "orva/text/path.hpp"
#include "tests/integration/commands/commands_fixture.hpp"

namespace fs = std::filesystem;
using orva::test::CommandsTest;
using orva::test::confirmation;
using orva::test::read_file;
using orva::test::write_file;

namespace {

// The parts of an audit row that these tests compare. The defaulted equality lets whole vectors be
// checked with one EXPECT_EQ.
struct Audit {
    std::string action, risk;
    bool success;
    std::string details;
    bool operator==(const Audit &) const = default;
};
// GoogleTest prints values through this operator when a comparison fails. It has to stay in the
// same namespace as Audit to be found there.
std::ostream &operator<<(std::ostream &out, const Audit &a) {
    return out << a.action << "|" << a.risk << "|" << a.success << "|" << a.details;
}

// Adds a comparable view of the audit rows to the shared fixture, which builds a new engine and
// sandbox for each test.
class FileCommandsTest : public CommandsTest {
  protected:
    // Keeps the oldest-first order of audit() and turns the stored integer into a bool, so
    // expected lists can be written in the order the commands were given.
    std::vector<Audit> audits() const {
        std::vector<Audit> out;
        for (const auto &row : audit())
            out.push_back({row.action, row.risk, row.success != 0, row.details});
        return out;
    }
};

// Commands rated safe or sensitive act within the same handle call, with no question in between.
// Copying is the sensitive one here.
TEST_F(FileCommandsTest, SafeAndSensitiveRowsRunAtOnce) {
    // The file lies in Documents, yet the copy command below gives only its bare name, so the
    // lookup has to reach beyond the home folder itself.
    write_file(home("Documents/laporan-2024.txt"), "isi");
    EXPECT_EQ(core->handle("buat folder Projek Baru"), "Folder telah dicipta: " + home("Projek Baru").string());
    EXPECT_EQ(core->handle("Cipta satu fail Projek Baru/nota.txt"),
              "Fail kosong telah dicipta: " + home("Projek Baru/nota.txt").string());
    EXPECT_EQ(core->handle("salin fail laporan-2024.txt ke Projek Baru"),
              "laporan-2024.txt telah disalin ke " + home("Projek Baru/laporan-2024.txt").string());
    // Folders are walked in the order the file system lists them.
    const std::string found = core->handle("cari fail LAPORAN");
    // The search finds the original and the copy made one step earlier, and the capitals in
    // LAPORAN do not matter. Both orders of the two hits are accepted.
    const auto first = "\n\u2022 " + home("Documents/laporan-2024.txt").string();
    const auto second = "\n\u2022 " + home("Projek Baru/laporan-2024.txt").string();
    EXPECT_TRUE(found == "Saya jumpa 2 hasil:" + first + second || found == "Saya jumpa 2 hasil:" + second + first)
        << found;
    // Creating a folder that already exists is reported and recorded as a failure, and it leaves
    // no question open.
    EXPECT_EQ(core->handle("buat folder Projek Baru"), "Folder sudah wujud: " + home("Projek Baru").string());
    EXPECT_FALSE(core->confirmations().pending());

    // The details repeat each reply in full, including the whole list of search hits in whichever
    // order it came.
    const std::vector<Audit> expected{
        {"create_folder", "safe", true, "Folder telah dicipta: " + home("Projek Baru").string()},
        {"create_file", "safe", true, "Fail kosong telah dicipta: " + home("Projek Baru/nota.txt").string()},
        {"copy_path", "sensitive", true,
         "laporan-2024.txt telah disalin ke " + home("Projek Baru/laporan-2024.txt").string()},
        {"search_files", "safe", true, found},
        {"create_folder", "safe", false, "Folder sudah wujud: " + home("Projek Baru").string()},
    };
    EXPECT_EQ(audits(), expected);
}

// Moving and renaming are rated critical: handle first returns a question, and the file system
// changes only after a confirming word.
TEST_F(FileCommandsTest, MoveAndRenameAskFirst) {
    write_file(home("nota.txt"), "isi");
    // Built once because the Malay and the English wording must lead to the same question, with
    // both paths written out in full.
    const auto ask_move =
        confirmation("Pindahkan " + home("nota.txt").string() + " ke " + home("Documents").string() + "?");
    EXPECT_EQ(core->handle("pindahkan nota.txt ke Documents"), ask_move);
    // Asking alone must not touch the file, and neither must the cancellation that follows.
    EXPECT_TRUE(fs::exists(home("nota.txt")));
    EXPECT_EQ(core->handle("batal"), "Baik, tindakan dibatalkan. Tiada perubahan dibuat.");
    EXPECT_TRUE(fs::exists(home("nota.txt")));
    // The cancellation dropped the pending move, so the command has to be given again before
    // "sahkan" has anything to confirm.
    EXPECT_EQ(core->handle("move nota.txt to Documents"), ask_move);
    EXPECT_EQ(core->handle("sahkan"), "nota.txt telah dipindahkan ke " + home("Documents/nota.txt").string());

    // The extra spaces around memo.txt are trimmed, as both the question and the final name show.
    EXPECT_EQ(core->handle("tukar nama Documents/nota.txt kepada  memo.txt "),
              confirmation("Tukar nama nota.txt kepada memo.txt?"));
    EXPECT_EQ(core->handle("ya"), "nota.txt telah ditukar nama kepada memo.txt.");
    // The content is read at the end of the chain, which shows that the file came through the move
    // and the rename intact.
    EXPECT_EQ(read_file(home("Documents/memo.txt")), "isi");

    // Three answers give three rows. The questions themselves are not recorded, and a cancelled
    // move counts as a failure with a fixed note as its details.
    const std::vector<Audit> expected{
        {"move_path", "critical", false, "Dibatalkan pengguna"},
        {"move_path", "critical", true, "nota.txt telah dipindahkan ke " + home("Documents/nota.txt").string()},
        {"rename_path", "critical", true, "nota.txt telah ditukar nama kepada memo.txt."},
    };
    EXPECT_EQ(audits(), expected);
}

// Covers the three ways a deletion can end: confirmed, cancelled, or refused before any question
// is asked.
TEST_F(FileCommandsTest, DeletionAsksWithASummaryOrRefusesAtOnce) {
    // 1536 bytes divided by 1024 is 1.5, the size the question shows.
    write_file(home("nota.txt"), std::string(1536, 'x'));
    EXPECT_EQ(core->handle("padam fail nota.txt"),
              confirmation("Pindahkan fail nota.txt (1.5 KB) ke Recycle Bin?\nLokasi: " + home("nota.txt").string()));
    EXPECT_EQ(core->handle("sahkan"), "nota.txt telah dipindahkan ke Recycle Bin.");
    EXPECT_FALSE(fs::exists(home("nota.txt")));
    // Deleting means moving to the trash, so the file must be gone from home and present there.
    EXPECT_TRUE(fs::exists(box.trash_files() / "nota.txt"));

    // The two items counted in the question are the subfolder a and the file b.txt inside it. The
    // count goes down the tree and leaves out Lama itself.
    write_file(home("Lama/a/b.txt"), "x");
    EXPECT_EQ(core->handle("delete folder Lama"),
              confirmation("Pindahkan folder Lama yang mengandungi 2 item ke Recycle Bin?\nLokasi: " +
                           home("Lama").string()));
    EXPECT_EQ(core->handle("tidak"), "Baik, tindakan dibatalkan. Tiada perubahan dibuat.");

    struct Refusal {
        std::string command, reason;
    };
    // A system folder, the drive root, the home folder and a missing file each have their own
    // reason. The system folder is taken from the engine's own list, so the case follows that list
    // if it changes.
    const Refusal refusals[] = {
        {"padam " + orva::text::utf8(orva::WindowsActions::PROTECTED_ROOTS().front()),
         "ORVA menyekat pemadaman dalam folder sistem Windows."},
        {"buang folder /", "ORVA tidak akan memadam akar pemacu."},
        {"padam ~", "ORVA menyekat pemadaman folder profil utama."},
        {"padam fail tiada.txt", "Fail atau folder tidak ditemui: " + home("tiada.txt").string()},
    };
    for (const auto &r : refusals) {
        EXPECT_EQ(core->handle(r.command), r.reason) << r.command;
        // A refusal must leave nothing pending, otherwise a later "ya" could still carry out the
        // deletion.
        EXPECT_FALSE(core->confirmations().pending()) << r.command;
    }
    auto rows = audits();
    // One confirmed deletion, one cancelled and four refused make six rows. Refusals are recorded
    // too, although no question was asked.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (Audit{"recycle", "critical", true, "nota.txt telah dipindahkan ke Recycle Bin."}));
    EXPECT_EQ(rows[1], (Audit{"recycle", "critical", false, "Dibatalkan pengguna"}));
    // Row 2 + i belongs to refusal i, so the last refusal, i = 3, is row 5. Its details are the
    // reason given in the reply.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(rows[2 + i], (Audit{"recycle", "critical", false, refusals[i].reason}));
    // Checked last, so that it covers the cancelled deletion of Lama as well as every refusal
    // after it.
    EXPECT_TRUE(fs::exists(home("Lama/a/b.txt")));
}

// Text for a shell is shown in the question exactly as it will run, and it starts only after a
// confirming word.
TEST_F(FileCommandsTest, ShellTextAsksWithAPreviewAndRunsAfterYes) {
    const auto ask_cmd = confirmation("Jalankan arahan CMD ini?\n\nCMD:\necho hai");
    EXPECT_EQ(core->handle("cmd: echo hai"), ask_cmd);
    EXPECT_EQ(core->handle("ya"), "Arahan CMD berjaya.\nhai");
    // A longer wording with ">" leads to the same kind of question as "cmd:", and the spaces
    // around "exit 4" are dropped from the preview.
    EXPECT_EQ(core->handle("Jalankan arahan command prompt >   exit 4  "),
              confirmation("Jalankan arahan CMD ini?\n\nCMD:\nexit 4"));
    // The exit code 4 of the shell appears in the reply and makes the row a failure. As the
    // command prints nothing, a fixed sentence stands in for its output.
    EXPECT_EQ(core->handle("ok"), "Arahan CMD gagal (kod 4).\nArahan selesai tanpa output.");

    const auto powershell = orva::platform::powershell_program();
    // The recorder takes the place of PowerShell, exits with 0 and prints a fixed table, so the
    // reply can be compared word for word.
    box.add_recorder(powershell, 0, "Name\n----\nsystemd");
    const auto ask_ps = confirmation("Jalankan arahan PowerShell ini?\n\nPowerShell:\nGet-Process");
    EXPECT_EQ(core->handle("PS> Get-Process"), ask_ps);
    EXPECT_EQ(core->handle("batal"), "Baik, tindakan dibatalkan. Tiada perubahan dibuat.");
    // "PowerShell:" and "PS>" are two spellings of one command and give the same question. After
    // "batal" it has to be asked afresh.
    EXPECT_EQ(core->handle("PowerShell: Get-Process"), ask_ps);
    EXPECT_EQ(core->handle("teruskan"), "Arahan PowerShell berjaya.\nName\n----\nsystemd");
    // The question was asked twice but confirmed once, so a single recorded call proves that the
    // cancelled one never started the program.
    EXPECT_TRUE(box.recorded(powershell).size() == 1);

    // Four answers, four rows: the failed command and the cancelled one both have success false,
    // but only the failed one carries its reply as details.
    const std::vector<Audit> expected{
        {"run_cmd", "critical", true, "Arahan CMD berjaya.\nhai"},
        {"run_cmd", "critical", false, "Arahan CMD gagal (kod 4).\nArahan selesai tanpa output."},
        {"run_powershell", "critical", false, "Dibatalkan pengguna"},
        {"run_powershell", "critical", true, "Arahan PowerShell berjaya.\nName\n----\nsystemd"},
    };
    EXPECT_EQ(audits(), expected);
}

} // namespace
