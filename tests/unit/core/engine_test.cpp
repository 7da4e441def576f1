/*
 * Drives the whole engine through handle, as a front end would, and checks the reply together with
 * what was stored. Each test gets its own engine and data directory from the fixture, so the
 * message and audit tables start empty. Messages are read back oldest first and audit rows newest
 * first, which decides what index 0 means below. Confirmations are set up by calling _confirm
 * directly and then answered through handle.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "orva/text/utf8.hpp"
#include "tests/unit/core/core_fixture.hpp"

namespace {

using orva::ActionResult;
using orva::test::CoreTest;

const std::string ASK = "Ya, sila beri arahan.";
const std::string TAIL = "Taip \u2018sahkan\u2019 untuk teruskan atau \u2018batal\u2019.";

TEST_F(CoreTest, BlankLinesAreIgnoredAndRecordNothing) {
    // The last entry is the ideographic space, so blank means blank in Unicode and not just in
    // ASCII.
    for (auto line : {"", "   ", "\t\n", "\u3000"})
        EXPECT_EQ(core->handle(line), "") << line;
    EXPECT_TRUE(messages().empty());
}

TEST_F(CoreTest, WakeWordsAreStrippedAndTheWholeLineIsRecorded) {
    struct Case {
        const char *line;
        std::string reply;
    };
    // A wake word alone and a line of punctuation alone get the same prompt, since nothing is left
    // to act on in either. Whatever follows the wake word is answered as if it had been typed by
    // itself.
    const Case cases[] = {
        {"orva", ASK},
        {"hai orva!", ASK},
        {"Jarvis", ASK},
        {"...", ASK},
        {"?!", ASK},
        {"Hey ORVA, bantuan", orva::ORVACore::help_text()},
        {"ORVA: terima kasih", "Sama-sama. Jika ada apa-apa lagi, terus beritahu saya."},
        {"hei jarvis - hello", "Hai! Saya sedia membantu. Apa yang anda perlukan?"},
        // No word boundary is needed after the prefix.
        {"orvahelp", orva::ORVACore::help_text()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(core->handle(c.line), c.reply) << c.line;
        // The two newest rows are this exchange, in order of time. The stored user line still has
        // its wake word, although the reply was worked out without it.
        const auto rows = core->store().recent_messages(2);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].role, "user");
        EXPECT_EQ(rows[0].content, orva::text::trim(c.line));
        EXPECT_EQ(rows[1].role, "assistant");
        EXPECT_EQ(rows[1].content, c.reply);
    }
}

class Confirmation : public CoreTest {
  protected:
    // Counts runs of the confirmed action, so a test can tell a real run from a reply that merely
    // looks right.
    int runs = 0;
    std::string ask() {
        return core->_confirm("Padam semua?", "recycle", [this] {
            ++runs;
            return ActionResult::ok("Sudah dipadam.");
        });
    }
};

TEST_F(Confirmation, RequestHasHeadDescriptionAndTail) {
    EXPECT_EQ(ask(), "PENGESAHAN DIPERLUKAN\nPadam semua?\n" + TAIL);
    EXPECT_TRUE(core->confirmations().pending());
    // Asking leaves no audit row; one is written only when the user decides.
    EXPECT_TRUE(audit().empty());
}

TEST_F(Confirmation, WordsDecideAndRefusalWins) {
    struct Case {
        const char *line;
        enum { Runs, Refused, Repeats } outcome;
    };
    // One yes word anywhere is enough, so "buat folder baru" confirms the waiting action and
    // creates no folder. A refusal word outweighs any yes, as in "ya tak". Extra letters make
    // another word ("yaa") but extra digits do not ("ya123").
    const Case cases[] = {
        {"ya tak", Case::Refused},
        {"Sahkan!", Case::Runs},
        {"buat folder baru", Case::Runs},
        {"OK", Case::Runs},
        {"jangan!", Case::Refused},
        {"ya, batal", Case::Refused},
        {"buka notepad", Case::Repeats},
        {"yaa", Case::Repeats},
        {"ya123", Case::Runs},
        {"orva ya", Case::Runs},
        {"teruskan sahaja", Case::Runs},
    };
    for (const auto &c : cases) {
        runs = 0;
        // A row that ends in Repeats leaves its action waiting, so it is cleared before the next
        // question is asked.
        core->confirmations().withdraw();
        ask();
        // The engine is shared by all rows and the audit table keeps growing, so each row checks
        // the growth and not the total.
        const auto audits_before = audit().size();
        const std::string reply = core->handle(c.line);
        switch (c.outcome) {
        case Case::Runs:
            EXPECT_EQ(reply, "Sudah dipadam.") << c.line;
            EXPECT_EQ(runs, 1) << c.line;
            EXPECT_FALSE(core->confirmations().pending()) << c.line;
            ASSERT_EQ(audit().size(), audits_before + 1);
            EXPECT_EQ(audit()[0].risk, "critical");
            EXPECT_EQ(audit()[0].success, 1);
            EXPECT_EQ(audit()[0].details, "Sudah dipadam.");
            break;
        case Case::Refused:
            EXPECT_EQ(reply, "Baik, tindakan dibatalkan. Tiada perubahan dibuat.") << c.line;
            EXPECT_EQ(runs, 0) << c.line;
            EXPECT_FALSE(core->confirmations().pending()) << c.line;
            ASSERT_EQ(audit().size(), audits_before + 1);
            // A refusal is audited under the name of the action it stopped, marked as
            // unsuccessful.
            EXPECT_EQ(audit()[0].action, "recycle");
            EXPECT_EQ(audit()[0].success, 0);
            EXPECT_EQ(audit()[0].details, "Dibatalkan pengguna");
            break;
        case Case::Repeats:
            EXPECT_EQ(reply, "Menunggu pengesahan: Padam semua?\n" + TAIL) << c.line;
            EXPECT_EQ(runs, 0) << c.line;
            EXPECT_TRUE(core->confirmations().pending()) << c.line;
            EXPECT_EQ(audit().size(), audits_before);
            break;
        }
    }
}

// The wake word is answered before the waiting action is considered, so it counts neither as a yes
// nor as an unclear answer that repeats the question.
TEST_F(Confirmation, AWakeWordAloneLeavesThePendingActionWaiting) {
    ask();
    EXPECT_EQ(core->handle("orva"), ASK);
    EXPECT_TRUE(core->confirmations().pending());
}

TEST_F(Confirmation, AConfirmedActionThatThrowsReachesTheCallerWithNothingAudited) {
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    core->_confirm("Cuba?", "run_cmd", []() -> ActionResult { throw std::runtime_error("rosak"); });
    EXPECT_THROW(core->handle("ya"), std::runtime_error);
    // The action is no longer waiting although it failed, so a second "ya" cannot run it again.
    EXPECT_FALSE(core->confirmations().pending());
    EXPECT_TRUE(audit().empty());
    const auto rows = messages();
    ASSERT_FALSE(rows.empty());
    // The user's line was stored before the action ran, and with no reply to store it stays the
    // last row.
    EXPECT_EQ(rows.back().role, "user");
}

// Unlike a confirmed action, one started through _run does not let its exception out: the message
// becomes a failed result, which is both returned and audited.
TEST_F(CoreTest, RunAuditsResultsAndTurnsErrorsIntoFailedResults) {
    EXPECT_EQ(core->_run("open_app", orva::RiskTier::safe, [] { return ActionResult::fail("Tidak dijumpai."); }),
              "Tidak dijumpai.");
    EXPECT_EQ(core->_run("open_app", orva::RiskTier::safe, []() -> ActionResult { throw std::runtime_error("boom"); }),
              "Tindakan gagal dengan selamat: boom");
    const auto rows = audit();
    ASSERT_EQ(rows.size(), 2u);
    // Newest first, so the action that threw comes before the one that merely failed.
    EXPECT_EQ(rows[0].details, "Tindakan gagal dengan selamat: boom");
    EXPECT_EQ(rows[0].success, 0);
    EXPECT_EQ(rows[1].details, "Tidak dijumpai.");
}

TEST_F(CoreTest, ShellConfirmationShowsAPreviewButRunsTheWholeScript) {
    std::string script;
    // Alternates one-byte and two-byte characters, giving 1500 characters in 2250 bytes, so the
    // script is longer than the preview limit of 1200 by either measure.
    for (int i = 0; i < 1500; ++i)
        script += i % 2 ? "é" : "x";
    std::string ran;
    const auto reply = core->_confirm_shell("PowerShell", script, [&] {
        ran = script;
        return ActionResult::ok("siap");
    });
    const std::string expected_preview = std::string(orva::text::prefix(script, 1200)) + "\n...";
    EXPECT_EQ(reply, "PENGESAHAN DIPERLUKAN\nJalankan arahan PowerShell ini?\n\nPowerShell:\n" + expected_preview +
                         "\n" + TAIL);
    EXPECT_EQ(core->confirmations().pending()->audit_action, "run_powershell");
    EXPECT_EQ(core->handle("sahkan"), "siap");
    // The preview shortens only what is shown; the callback must still see every character.
    EXPECT_EQ(ran, script);

    // A short script is shown without the trailing dots, a question passed by the caller replaces
    // the standard one, and the audit name follows the shell.
    core->_confirm_shell(
        "CMD", "dir", [] { return ActionResult::ok(""); }, "Senaraikan fail?");
    EXPECT_EQ(core->confirmations().pending()->description, "Senaraikan fail?\n\nCMD:\ndir");
    EXPECT_EQ(core->confirmations().pending()->audit_action, "run_cmd");
}

TEST_F(CoreTest, UnansweredLinesGetTheFinalReply) {
    const std::string reply = core->handle("siapa pencipta telefon");
    // Only the opening and the closing hint are compared, leaving the middle of the message free
    // to change.
    EXPECT_TRUE(reply.starts_with("AI belum aktif. Sambungkan Google AI")) << reply;
    EXPECT_NE(reply.find("Taip \u2018bantuan\u2019 untuk senarai arahan."), std::string::npos);
}

TEST_F(CoreTest, BadInputIsAnsweredAndRecorded) {
    const std::string big(1 << 20, 'a');
    // The length is given so that the NUL and the text after it stay in the string.
    const std::string with_nul("hai\0orva", 8);
    const std::string cases[] = {"\xff\xfe\xfd bantuan", big, with_nul, "\x01\x02\x1b[31mbantuan\x7f",
                                 std::string(100000, ',')};
    for (const auto &line : cases) {
        std::string reply;
        ASSERT_NO_THROW(reply = core->handle(line)) << line.size();
        EXPECT_FALSE(reply.empty());
        const auto rows = core->store().recent_messages(2);
        ASSERT_EQ(rows.size(), 2u);
        // Input may be any bytes, but what is stored must be valid UTF-8.
        EXPECT_TRUE(orva::text::is_valid_utf8(rows[0].content));
    }
    EXPECT_EQ(core->handle("\xff bantuan"), orva::ORVACore::help_text());
    // The bad byte is stored as U+FFFD, three bytes in UTF-8, yet the command after it was still
    // recognised.
    EXPECT_EQ(core->store().recent_messages(2)[0].content, "\xEF\xBF\xBD bantuan");
}

} // namespace
