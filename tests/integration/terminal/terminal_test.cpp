// orva-cli at a terminal: the real program on a pseudo-terminal in a sandbox, driven key by key.
// What counts is what reached the engine: the user lines stored in the conversation.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "orva/core/engine.hpp"
#include "tests/support/pty_session.hpp"
#include "tests/support/sandbox.hpp"

namespace {

namespace fs = std::filesystem;
namespace keys = orva::test::keys;
using orva::test::PtySession;
using orva::test::stored_user_lines;

const std::string HELLO_REPLY = *orva::ORVACore::_greeting_reply("hello");
const std::string NOT_UTF8 = "Baris ini bukan teks UTF-8 yang sah; tiada tindakan diambil.";

class Terminal : public ::testing::Test {
  protected:
    Terminal() { fs::create_directories(box.root() / "project" / "config"); }

    orva::test::CliRun run() const { return {box.root() / "project", data(), box.environment()}; }
    fs::path data() const { return box.root() / "data"; }
    // The folder the sessions run in: whatever a line makes in error lands here.
    fs::path work() const { return box.home(); }

    std::vector<fs::path> work_entries() const {
        std::vector<fs::path> entries;
        for (const auto &entry : fs::directory_iterator(work()))
            entries.push_back(entry.path().filename());
        return entries;
    }

    static int exit_code(std::optional<int> status) { return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1; }

    orva::test::Sandbox box;
};

TEST_F(Terminal, EditingKeysChangeTheLineThatIsSentNotItsBytes) {
    struct Case {
        std::vector<std::string_view> keys;
        std::string sent;
        std::string reply_starts;
    };
    // The terminal turns a line feed into CR LF: wait for the reply's first line.
    const auto help_text = orva::ORVACore::help_text();
    const std::string help = help_text.substr(0, help_text.find('\n'));
    const Case cases[] = {
        {{"bantuanX", keys::BACKSPACE}, "bantuan", help},
        {{"bantan", keys::LEFT, keys::LEFT, "u"}, "bantuan", help},
        {{"hellXo", keys::LEFT, keys::BACKSPACE}, "hello", HELLO_REPLY},
        {{"hellXo", keys::LEFT, keys::LEFT, keys::RIGHT, keys::BACKSPACE}, "hello", HELLO_REPLY},
        // Ctrl-D on a line with text deletes under the cursor; it ends nothing.
        {{"Xhello", keys::CTRL_A, keys::CTRL_D}, "hello", HELLO_REPLY},
        // One Backspace takes one character, however many bytes it has.
        {{"terima kasih é", keys::BACKSPACE, keys::BACKSPACE}, "terima kasih", "Sama-sama"},
    };
    PtySession cli(run(), work());
    std::vector<std::string> sent;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        ASSERT_TRUE(cli.wait_for_prompt()) << cli.output();
        for (auto key : c.keys)
            cli.send(key);
        cli.send(keys::ENTER);
        ASSERT_TRUE(cli.wait_for(c.reply_starts)) << cli.unread();
        sent.push_back(c.sent);
    }
    ASSERT_TRUE(cli.type_line("keluar"));
    EXPECT_EQ(exit_code(cli.wait_exit()), 0);
    EXPECT_EQ(stored_user_lines(data()), sent);
}

TEST_F(Terminal, UpRecallsALineFromThePreviousRun) {
    {
        PtySession first(run(), work());
        ASSERT_TRUE(first.type_line("hello"));
        ASSERT_TRUE(first.wait_for(HELLO_REPLY));
        ASSERT_TRUE(first.type_line("keluar"));
        ASSERT_EQ(exit_code(first.wait_exit()), 0);
    }
    // The history is the user's conversation: kept in the data root, for the user alone.
    const auto history = data() / "cli_history";
    ASSERT_TRUE(fs::exists(history));
    EXPECT_EQ(fs::status(history).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

    PtySession second(run(), work());
    ASSERT_TRUE(second.wait_for_prompt());
    // "keluar" ended the first run; it is not what Up brings back.
    second.send(keys::UP);
    second.send(keys::ENTER);
    ASSERT_TRUE(second.wait_for(HELLO_REPLY)) << second.unread();
    ASSERT_TRUE(second.type_line("exit"));
    EXPECT_EQ(exit_code(second.wait_exit()), 0);
    EXPECT_EQ(stored_user_lines(data()), (std::vector<std::string>{"hello", "hello"}));
}

TEST_F(Terminal, CtrlCClearsTheLineAndTheSessionGoesOn) {
    PtySession cli(run(), work());
    ASSERT_TRUE(cli.wait_for_prompt());
    cli.send("buat folder Batal");
    // Seen on the screen, so the editor holds it (the terminal drops what is unread at Ctrl-C).
    ASSERT_TRUE(cli.wait_for("Batal")) << cli.output();
    cli.send(keys::CTRL_C);
    ASSERT_TRUE(cli.wait_for("^C")) << cli.output();
    // Again, on the empty line: the program is still there.
    ASSERT_TRUE(cli.wait_for_prompt());
    cli.send(keys::CTRL_C);
    ASSERT_TRUE(cli.wait_for("^C")) << cli.output();
    ASSERT_TRUE(cli.type_line("hello"));
    ASSERT_TRUE(cli.wait_for(HELLO_REPLY)) << cli.unread();
    ASSERT_TRUE(cli.type_line("quit"));
    EXPECT_EQ(exit_code(cli.wait_exit()), 0);
    EXPECT_EQ(stored_user_lines(data()), (std::vector<std::string>{"hello"}));
    EXPECT_FALSE(fs::exists(work() / "Batal"));
}

// Ctrl-R looks back through the lines sent; Enter sends the one found, and nothing at all when
// the search found nothing.
TEST_F(Terminal, CtrlRSearchesTheHistoryAndAFailedSearchSendsNothing) {
    const std::string THANKS = "Sama-sama";
    struct Case {
        const char *name;
        std::vector<std::string_view> keys; // after Ctrl-R
        std::string searched;               // as the search line shows it at the end
        std::optional<std::string> reply;   // nothing: no line was sent
        std::string sent;
    };
    const Case cases[] = {
        {"the newest line that holds it", {"kasih"}, "kasih", THANKS, "terima kasih"},
        {"Ctrl-R again looks further back", {"e", keys::CTRL_R}, "e", HELLO_REPLY, "hello"},
        {"Backspace takes back a character", {"hex", keys::BACKSPACE, "l"}, "hel", HELLO_REPLY, "hello"},
        {"found nothing", {"zzz"}, "zzz", std::nullopt, ""},
        {"found nothing after finding", {"hel", "zzz"}, "helzzz", std::nullopt, ""},
    };
    PtySession cli(run(), work());
    std::vector<std::string> sent{"hello", "terima kasih"};
    ASSERT_TRUE(cli.type_line("hello"));
    ASSERT_TRUE(cli.wait_for(HELLO_REPLY)) << cli.unread();
    ASSERT_TRUE(cli.type_line("terima kasih"));
    ASSERT_TRUE(cli.wait_for(THANKS)) << cli.unread();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(cli.wait_for_prompt()) << cli.unread();
        cli.send(keys::CTRL_R);
        ASSERT_TRUE(cli.wait_for("cari sejarah: ")) << cli.unread();
        for (auto key : c.keys)
            cli.send(key);
        ASSERT_TRUE(cli.wait_for("cari sejarah: " + c.searched)) << cli.unread();
        cli.send(keys::ENTER);
        if (c.reply) {
            ASSERT_TRUE(cli.wait_for(*c.reply)) << cli.unread();
            sent.push_back(c.sent);
        } else {
            // The search line goes, and the next prompt follows on a line of its own.
            ASSERT_TRUE(cli.wait_for("\n")) << cli.unread();
        }
    }
    // A line after them all goes through as usual.
    ASSERT_TRUE(cli.type_line("hello"));
    ASSERT_TRUE(cli.wait_for(HELLO_REPLY)) << cli.unread();
    sent.emplace_back("hello");
    ASSERT_TRUE(cli.type_line("keluar"));
    EXPECT_EQ(exit_code(cli.wait_exit()), 0);
    EXPECT_EQ(stored_user_lines(data()), sent);
}

TEST_F(Terminal, CtrlDOnAnEmptyLineEndsCleanlyOnANewLine) {
    PtySession cli(run(), work());
    ASSERT_TRUE(cli.wait_for_prompt());
    cli.send(keys::CTRL_D);
    EXPECT_EQ(exit_code(cli.wait_exit()), 0) << cli.output();
    EXPECT_TRUE(cli.unread().ends_with("\n")) << cli.unread();
    EXPECT_TRUE(stored_user_lines(data()).empty());
}

// Only the word alone ends the session; with anything else on the line it is a line like any.
TEST_F(Terminal, AnExitWordAloneEndsTheSession) {
    for (const char *word : {"keluar", "  EXIT ", "Quit"}) {
        SCOPED_TRACE(word);
        PtySession cli(run(), work());
        ASSERT_TRUE(cli.type_line(word));
        EXPECT_EQ(exit_code(cli.wait_exit()), 0);
    }
    EXPECT_TRUE(stored_user_lines(data()).empty());

    PtySession cli(run(), work());
    ASSERT_TRUE(cli.type_line("hello exit"));
    ASSERT_TRUE(cli.wait_for_prompt());
    cli.send(keys::CTRL_D);
    EXPECT_EQ(exit_code(cli.wait_exit()), 0);
    EXPECT_EQ(stored_user_lines(data()), (std::vector<std::string>{"hello exit"}));
}

TEST_F(Terminal, ALineThatIsNotUtf8IsRefusedAndChangesNothing) {
    const std::vector<fs::path> before = work_entries();
    PtySession cli(run(), work());
    for (const char *bad : {"\xff", "\xc3(", "\xed\xa0\x80", "\xc0\xaf", "\x80"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        ASSERT_TRUE(cli.type_line(std::string("buat folder Uji") + bad + "X"));
        ASSERT_TRUE(cli.wait_for(NOT_UTF8)) << cli.unread();
    }
    // The next good line is taken as usual.
    ASSERT_TRUE(cli.type_line("hello"));
    ASSERT_TRUE(cli.wait_for(HELLO_REPLY)) << cli.unread();
    ASSERT_TRUE(cli.type_line("keluar"));
    EXPECT_EQ(exit_code(cli.wait_exit()), 0);

    EXPECT_EQ(work_entries(), before);
    EXPECT_EQ(stored_user_lines(data()), (std::vector<std::string>{"hello"}));
    EXPECT_TRUE(orva::ORVADatabase(data() / "database" / "orva.db").recent_audit().empty());
}

} // namespace
