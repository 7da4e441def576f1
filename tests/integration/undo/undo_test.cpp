// Taking back file actions through the real engine, files and trash in a sandbox.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "tests/integration/commands/commands_fixture.hpp"
#include "tests/integration/undo/undo_sequence.hpp"

namespace fs = std::filesystem;
using orva::NOTHING_TO_UNDO;
using orva::test::confirmation;
using orva::test::LQ;
using orva::test::read_file;
using orva::test::RQ;
using orva::test::tree_of;
using orva::test::write_file;

namespace {

// Drives the engine with typed lines, then compares its answers with what really lies in the
// sandbox. `core` and `box` come from the base fixture.
class UndoTest : public orva::test::CommandsTest {
  protected:
    std::string say(const std::string &line) { return core->handle(line).text; }
    // Types `command`, confirming it when it asks.
    std::string act(const std::string &command) {
        // For a command that asks, the result is the reply to "sahkan", not the question. Later
        // checks rely on this, since the audit details and the history lines repeat that final
        // reply.
        auto reply = say(command);
        return reply.starts_with("PENGESAHAN") ? say("sahkan") : reply;
    }
    std::string p(const std::string &rest) const { return home(rest).string(); }
    // The home tree and the trash, for "nothing changed".
    std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>> world() const {
        // The trash is compared along with home, so a refused undo that had already taken
        // something out of the trash, or put something in, shows up as a difference.
        return {tree_of(box.home()), tree_of(box.trash())};
    }
};

// The cases share one engine, one home and one journal. Each therefore has to end with nothing
// left to undo and its own files removed, or the next case would start from the wrong state.
TEST_F(UndoTest, EachKindOfActionComesBackThroughTheConfirmation) {
    struct Case {
        std::string name;
        std::vector<std::string> setup; // files to write, relative to home
        std::string command;
        std::string asks; // after "Urungkan: "
        std::string done; // after "Tindakan diurungkan: "
    };
    const auto h = box.home().string();
    // In the first case "Projek" does not exist yet, so "buat folder" makes both it and "Baru".
    // The undo must name "Projek", the topmost folder created; recycling only "Baru" would leave
    // an empty "Projek" behind and the tree would not match.
    const Case cases[] = {
        {"create folder",
         {},
         "buat folder " + p("Projek/Baru"),
         "pindahkan " + LQ + "Projek" + RQ + " yang dicipta di " + h + " ke Recycle Bin",
         LQ + "Projek" + RQ + " telah dipindahkan ke Recycle Bin."},
        {"create file",
         {},
         "buat fail " + p("nota.txt"),
         "pindahkan " + LQ + "nota.txt" + RQ + " yang dicipta di " + h + " ke Recycle Bin",
         LQ + "nota.txt" + RQ + " telah dipindahkan ke Recycle Bin."},
        {"copy",
         {"asal.txt", "Arkib/x"},
         "salin " + p("asal.txt") + " ke " + p("Arkib"),
         "pindahkan salinan " + LQ + "asal.txt" + RQ + " di " + p("Arkib") + " ke Recycle Bin",
         "salinan " + LQ + "asal.txt" + RQ + " telah dipindahkan ke Recycle Bin."},
        {"move",
         {"Laporan/a.txt", "Arkib/x"},
         "pindah folder " + p("Laporan") + " ke " + p("Arkib"),
         "pindahkan " + LQ + "Laporan" + RQ + " kembali ke " + h,
         LQ + "Laporan" + RQ + " telah dipindahkan kembali ke " + h + "."},
        {"move to a new name",
         {"données/été.txt"},
         "pindahkan " + p("données/été.txt") + " ke " + p("hiver.txt"),
         "pindahkan " + LQ + "hiver.txt" + RQ + " kembali ke " + p("données") + " dengan nama " + LQ + "été.txt" + RQ,
         LQ + "été.txt" + RQ + " telah dipindahkan kembali ke " + p("données") + "."},
        {"rename",
         {"lama.txt"},
         "tukar nama " + p("lama.txt") + " kepada ملف.txt",
         "tukar nama " + LQ + "ملف.txt" + RQ + " kembali kepada " + LQ + "lama.txt" + RQ + " di " + h,
         LQ + "ملف.txt" + RQ + " telah ditukar nama kembali kepada " + LQ + "lama.txt" + RQ + "."},
        {"recycle",
         {"Foto/a b.jpg"},
         "padam folder " + p("Foto"),
         "pulihkan " + LQ + "Foto" + RQ + " dari Recycle Bin ke " + h,
         LQ + "Foto" + RQ + " telah dipulihkan ke " + h + "."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &file : c.setup)
            write_file(home(file), "isi " + file);
        // Taken after the setup files are written, so they count as part of the state the undo has
        // to restore.
        const auto before = tree_of(box.home());
        const auto reply = act(c.command);
        // Guards against an empty pass: a command that failed and changed nothing would also
        // satisfy the comparison after the undo.
        ASSERT_NE(tree_of(box.home()), before) << reply;

        EXPECT_EQ(say("urungkan"), confirmation("Urungkan: " + c.asks));
        EXPECT_EQ(say("sahkan"), "Tindakan diurungkan: " + c.done);
        // Only home is compared here. Undoing a create or a copy moves the item to the trash, so
        // the trash is expected to differ.
        EXPECT_EQ(tree_of(box.home()), before);
        // Nothing else is left to take back: the setup was written by the test, not by ORVA.
        EXPECT_EQ(say("urungkan"), NOTHING_TO_UNDO);
        // Removes the first path component, so "Foto/a b.jpg" takes the whole "Foto" folder with
        // it. A name already removed is no error for remove_all.
        for (const auto &file : c.setup)
            fs::remove_all(home(fs::path(file).begin()->string()));
    }
}

TEST_F(UndoTest, AnUndoIsAuditedAndASecondOneTakesBackTheActionBefore) {
    write_file(home("a.txt"), "a");
    // Both replies are kept because the audit row of each undo must later quote the reply of the
    // action it took back.
    const auto moved = act("pindahkan " + p("a.txt") + " ke " + p("b.txt"));
    // The file goes from a.txt to b.txt to c.txt. The order of undoing matters: the move can only
    // be taken back once the rename has returned the file to b.txt.
    const auto renamed = act("tukar nama " + p("b.txt") + " kepada c.txt");
    // A wake word and any letter case; the English word and the long form too.
    EXPECT_TRUE(say("Hai ORVA, URUNGKAN").starts_with("PENGESAHAN DIPERLUKAN\nUrungkan: tukar nama"));
    // Cancelling leaves the rename undoable, so the next "undo" asks about the same action again
    // instead of going on to the move.
    EXPECT_EQ(say("batal"), "Baik, tindakan dibatalkan. Tiada perubahan dibuat.");
    EXPECT_TRUE(say("undo").starts_with("PENGESAHAN DIPERLUKAN\nUrungkan: tukar nama"));
    say("sahkan");
    EXPECT_TRUE(say("Batalkan tindakan terakhir!").starts_with("PENGESAHAN DIPERLUKAN\nUrungkan: pindahkan"));
    say("ya");
    // With the rename and then the move taken back, the file is under its first name with its
    // content intact.
    EXPECT_EQ(read_file(home("a.txt")), "a");
    EXPECT_EQ(say("urungkan"), NOTHING_TO_UNDO);

    const auto rows = audit();
    // Nothing left to undo is no action: it writes no row.
    ASSERT_EQ(rows.size(), 5u);
    // Rows run oldest first: 0 is the move, 1 the rename, 2 the cancelled undo, 3 the undo of the
    // rename and 4 the undo of the move.
    EXPECT_EQ(rows[2].action, "undo_action");
    EXPECT_EQ(rows[2].risk, "critical"); // the cancel, as every refused confirmation
    EXPECT_EQ(rows[2].details, "Dibatalkan pengguna");
    // The row still says what was refused.
    EXPECT_TRUE(rows[2].subject.starts_with("Urungkan: tukar nama \u2018c.txt\u2019")) << rows[2].subject;
    for (std::size_t i : {3u, 4u}) {
        EXPECT_EQ(rows[i].action, "undo_action");
        EXPECT_EQ(rows[i].risk, "sensitive");
        EXPECT_EQ(rows[i].success, 1);
    }
    // The details come in reverse order of the actions, because the newest action is undone first.
    EXPECT_EQ(rows[3].details, renamed);
    EXPECT_EQ(rows[4].details, moved);
    // Actions that went through carry no subject; only the cancelled row needs one, as its details
    // hold just the cancellation text.
    for (std::size_t i : {0u, 1u, 3u, 4u})
        EXPECT_EQ(rows[i].subject, "") << i;
}

// A refused delete names the file it would have recycled, beside the refusal's own words.
TEST_F(UndoTest, ARefusedDeleteKeepsWhatItWouldHaveRecycled) {
    write_file(home("nota.txt"), "isi");
    const auto question = say("padam fail " + p("nota.txt"));
    ASSERT_TRUE(question.starts_with("PENGESAHAN DIPERLUKAN\n")) << question;
    say("batal");
    EXPECT_EQ(read_file(home("nota.txt")), "isi");
    const auto rows = audit();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().details, "Dibatalkan pengguna");
    EXPECT_NE(rows.back().subject.find(p("nota.txt")), std::string::npos) << rows.back().subject;
    // The subject must be a verbatim part of the question, so the audit records exactly what the
    // user was shown when refusing.
    EXPECT_NE(question.find(rows.back().subject), std::string::npos);
}

TEST_F(UndoTest, RefusalsChangeNothingAndSayWhatIsInTheWay) {
    struct Case {
        std::string name;
        std::vector<std::string> actions;
        // Run by the loop between the action and the undo, so the journal still describes a state
        // that the disk or the store no longer matches.
        std::function<void()> meanwhile; // what happens after the action, outside ORVA
        std::string reason;
    };
    // The lambdas capture by reference and run only after the loop has rebuilt the engine and the
    // files, so they act on the state of their own case.
    const Case cases[] = {
        {"a file edited after a move",
         {"pindahkan " + p("nota.txt") + " ke " + p("Arkib")},
         [&] { write_file(home("Arkib/nota.txt"), "diubah"); },
         LQ + "nota.txt" + RQ + " telah diubah selepas tindakan itu."},
        {"a folder whose listing changed",
         {"buat folder " + p("Baru")},
         [&] { write_file(home("Baru/lain.txt"), "lain"); },
         LQ + "Baru" + RQ + " telah diubah selepas tindakan itu."},
        {"a name taken at the old place",
         {"pindahkan " + p("nota.txt") + " ke " + p("Arkib")},
         [&] { write_file(home("nota.txt"), "baru"); },
         LQ + p("nota.txt") + RQ + " sudah wujud."},
        {"a name taken where the recycled item came from",
         {"padam " + p("nota.txt")},
         [&] { write_file(home("nota.txt"), "baru"); },
         LQ + p("nota.txt") + RQ + " sudah wujud."},
        {"an item emptied from the trash",
         {"padam " + p("nota.txt")},
         [&] { fs::remove_all(box.trash_files() / "nota.txt"); },
         LQ + "nota.txt" + RQ + " tiada lagi dalam Recycle Bin."},
        {"an item no longer where the action left it",
         {"salin " + p("nota.txt") + " ke " + p("Arkib")},
         [&] { fs::rename(home("Arkib/nota.txt"), home("Arkib/lain.txt")); },
         LQ + "nota.txt" + RQ + " tiada lagi di " + p("Arkib") + "."},
        {"the old folder gone",
         {"pindahkan " + p("Arkib/x") + " ke " + p("y")},
         [&] { fs::remove_all(home("Arkib")); },
         LQ + p("Arkib") + RQ + " tidak wujud lagi."},
        // A journal the store holds from elsewhere must not move things into a system folder.
        {"a path rule",
         {"pindahkan " + p("nota.txt") + " ke " + p("Arkib")},
         [&] {
             SQLite::Database db(box.root() / "data" / "database" / "orva.db", SQLite::OPEN_READWRITE);
             SQLite::Statement update(db, "UPDATE journal SET record = replace(record, ?, '\"/etc/nota.txt\"')");
             // The quotes are part of the bound text, so only a complete quoted path in the record
             // is replaced, not a longer path that merely contains it. The case relies on the next
             // "urungkan" reading the record from the store.
             update.bind(1, "\"" + p("nota.txt") + "\"");
             update.exec();
         },
         "ORVA menyekat perubahan dalam folder sistem Windows."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case.
        core.reset();
        // The engine has been released before its data folder is deleted, and calling SetUp by
        // hand then builds a new one. Without this, undoable actions of earlier cases would still
        // be in the journal.
        fs::remove_all(box.root() / "data");
        SetUp();
        // Deleting the data folder leaves home and trash alone, so whatever the previous case put
        // there is cleared by hand. Items that are already absent cause no error.
        fs::remove_all(box.home() / "Arkib");
        fs::remove_all(box.home() / "Baru");
        fs::remove(box.home() / "nota.txt");
        fs::remove(box.home() / "y");
        fs::remove_all(box.trash_files());
        fs::remove_all(box.trash_info());
        write_file(home("nota.txt"), "isi nota");
        write_file(home("Arkib/x"), "x");
        // A reply starting with "Tidak" would mean the action itself was refused, and the case
        // would then test an undo of nothing.
        for (const auto &action : c.actions)
            ASSERT_FALSE(act(action).starts_with("Tidak")) << action;
        c.meanwhile();
        // Taken after the outside change, so only what the undo attempt does can make a
        // difference.
        const auto before = world();
        const auto reply = say("urungkan");
        EXPECT_EQ(reply, "Tidak boleh diurungkan: " + c.reason);
        // A refusal must not leave a question open, or a later "sahkan" would confirm something
        // that was already turned down.
        EXPECT_FALSE(core->confirmations().waiting());
        EXPECT_EQ(world(), before);
        // Unlike "nothing to undo", a refused undo is recorded, with the same text the user got.
        EXPECT_EQ(audit().back().action, "undo_action");
        EXPECT_EQ(audit().back().details, reply);
        // The history says the same, read-only.
        EXPECT_TRUE(say("sejarah tindakan").ends_with(" \u2014 tidak boleh diurungkan lagi"));
        EXPECT_EQ(world(), before);
    }
}

// The check made when the question is asked is not enough, since files can change while it waits.
// "sahkan" has to check again before moving anything.
TEST_F(UndoTest, AChangeBetweenTheQuestionAndTheConfirmationIsCaughtToo) {
    write_file(home("nota.txt"), "isi");
    act("pindahkan " + p("nota.txt") + " ke " + p("Arkib.txt"));
    ASSERT_TRUE(say("urungkan").starts_with("PENGESAHAN"));
    // Takes the old name while the question is open. Carrying on would put the moved file over
    // this new one, so both contents are read back below.
    write_file(home("nota.txt"), "baru");
    EXPECT_EQ(say("sahkan"), "Tidak boleh diurungkan: " + LQ + p("nota.txt") + RQ + " sudah wujud.");
    EXPECT_EQ(read_file(home("nota.txt")), "baru");
    EXPECT_EQ(read_file(home("Arkib.txt")), "isi");
    // Still there to undo once the way is clear.
    fs::remove(home("nota.txt"));
    // The failed attempt did not use up the journal entry, so the same move is offered again.
    ASSERT_TRUE(say("urungkan").starts_with("PENGESAHAN"));
    EXPECT_TRUE(say("sahkan").starts_with("Tindakan diurungkan: "));
    EXPECT_EQ(read_file(home("nota.txt")), "isi");
}

TEST_F(UndoTest, TheHistoryListsTheNewestTenWithTheirStanding) {
    EXPECT_EQ(say("sejarah tindakan"), NOTHING_TO_UNDO);
    EXPECT_EQ(say("urungkan"), NOTHING_TO_UNDO);
    // Not journalled: shell text, opening, a failed action.
    say("cmd: echo hai");
    say("ya");
    // The parent folder "tiada" does not exist, so this create fails and must leave no entry.
    say("buat fail " + p("tiada/x.txt"));
    EXPECT_EQ(say("senarai urungkan"), NOTHING_TO_UNDO);

    // The replies are kept because each history line repeats the reply of its action.
    std::vector<std::string> made;
    for (int i = 1; i <= 12; ++i)
        made.push_back(act("buat fail " + p("f" + std::to_string(i) + ".txt")));
    // Editing f11.txt makes its undo impossible, while the next line undoes f12.txt, the newest.
    // That gives the list all three standings.
    write_file(home("f11.txt"), "diubah");
    act("urungkan");
    const auto history = say("Sejarah Tindakan");
    std::string expected = "Sejarah tindakan fail (terbaru dahulu):";
    for (int i = 12, n = 1; i >= 3; --i, ++n) {
        const auto standing =
            i == 12 ? "sudah diurungkan" : (i == 11 ? "tidak boleh diurungkan lagi" : "boleh diurungkan");
        expected += "\n" + std::to_string(n) + ". " + made[i - 1] + " \u2014 " + standing;
    }
    EXPECT_EQ(history, expected);

    // The audit rows of journalled actions carry the same standing; others none.
    const auto rows = core->recent_audit(100);
    for (const auto &row : rows) {
        // The failed create is also a "create_file" row, so success has to be tested as well as
        // the action name.
        if (row.action != "create_file" || row.success == 0) {
            EXPECT_EQ(row.undo, "") << row.action;
        }
    }
    // These rows run newest first: the undo of f12.txt, then the creation of f12, f11 and f10.
    // Showing the history in between added no row.
    EXPECT_EQ(rows[0].action, "undo_action");
    EXPECT_EQ(rows[1].undo, "sudah diurungkan");
    EXPECT_EQ(rows[2].undo, "tidak boleh diurungkan lagi");
    EXPECT_EQ(rows[3].undo, "boleh diurungkan");
}

// Takes the random seed as its parameter, so each seed runs as a separate test with its own engine
// and sandbox.
class UndoProperty : public orva::test::CommandsTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(UndoProperty, ThirtyActionsUndoneLeaveTheTreeAsItWas) {
    orva::test::UndoSequence sequence(*core, box, GetParam());
    // The result is empty on success. Comparing it with "" makes a failing run print the reason
    // and the whole typed session.
    const auto failure = sequence.run(30);
    EXPECT_EQ(failure, "");
}

// The end of the range is exclusive, so the seeds are 1 to 8.
INSTANTIATE_TEST_SUITE_P(Seeds, UndoProperty, ::testing::Range(1u, 9u));

} // namespace
