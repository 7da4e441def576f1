#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "orva/platform/process.hpp"
#include "tests/support/mount_namespace.hpp"

#include "orva/core/engine.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using orva::test::TempDir;

std::string sqlite3_query(const std::filesystem::path &db, const std::string &sql) {
    const std::string command = "sqlite3 -separator '|' '" + db.string() + "' \"" + sql + "\"";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string out;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

TEST(Cli, AnswersLineByLineAndRecordsEveryExchange) {
    TempDir dir;
    std::filesystem::create_directories(dir / "project" / "config");
    const auto replies = orva::test::run_cli_json({dir / "project", dir / "data", {}},
                                                  {"hai orva", "hello", "bantuan", "", "terima kasih"});
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0], "Ya, sila beri arahan.");
    EXPECT_EQ(replies[1], "Hai! Saya sedia membantu. Apa yang anda perlukan?");
    EXPECT_EQ(replies[2], orva::ORVACore::help_text());
    EXPECT_EQ(replies[3], "");
    EXPECT_EQ(replies[4], "Sama-sama. Jika ada apa-apa lagi, terus beritahu saya.");

    // The sqlite3 tool reads back what was recorded, in order; the blank line left no trace.
    const auto db = dir / "data" / "database" / "orva.db";
    ASSERT_TRUE(std::filesystem::exists(db));
    EXPECT_EQ(sqlite3_query(db, "SELECT name FROM sqlite_master WHERE type='table' AND name IN "
                                "('messages','audit_log') ORDER BY name"),
              "audit_log\nmessages\n");
    EXPECT_EQ(sqlite3_query(db, "SELECT role, content FROM messages WHERE id <= 4 ORDER BY id"),
              "user|hai orva\nassistant|Ya, sila beri arahan.\nuser|hello\n"
              "assistant|Hai! Saya sedia membantu. Apa yang anda perlukan?\n");
    EXPECT_EQ(sqlite3_query(db, "SELECT count(*) FROM messages"), "8\n");
    // Text is stored as text, so the tool can select on it.
    EXPECT_EQ(sqlite3_query(db, "select typeof(role), count(*) from messages group by 1"), "text|8\n");
    EXPECT_EQ(sqlite3_query(db, "select count(*) from messages where role='user'"), "4\n");
}

TEST(Cli, DataRootSettingsAreReadAndTheFolderIsCreated) {
    TempDir dir;
    const auto replies = orva::test::run_cli_json({dir / "p", dir / "deep" / "er" / "data", {}}, {"tq"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "deep" / "er" / "data" / "database" / "orva.db"));
}

// Bytes that are not UTF-8 are never guessed at: such a line is refused as a whole, stored
// nowhere and acted on not at all, while the lines around it go through as always.
TEST(Cli, ALineThatIsNotUtf8IsRefusedAndChangesNothing) {
    TempDir dir;
    std::filesystem::create_directories(dir / "project" / "config");
    std::filesystem::create_directories(dir / "work");
    const std::string refusal = "Baris ini bukan teks UTF-8 yang sah; tiada tindakan diambil.";
    const std::vector<std::string> lines{"hello",
                                         "buat folder Uji\xff(X",
                                         "buat folder Uji\xc3(X",
                                         "buat folder Uji\xed\xa0\x80X",
                                         "buat folder \xc0\xafUji",
                                         "keluar"};
    const auto written = orva::test::run_cli_output({dir / "project", dir / "data", {}}, lines, {}, dir / "work");
    ASSERT_EQ(written.size(), lines.size());
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const auto object = nlohmann::ordered_json::parse(written[i]);
        // Like every --json object, it ends with the AI that serves.
        ASSERT_EQ(object.size(), 2u) << written[i];
        EXPECT_EQ(object.begin().key(), "error");
        EXPECT_EQ(object["error"], refusal);
        EXPECT_TRUE(object.contains("ai"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "work"));
    // --json has no words that end it: "keluar" is a line for the engine like any other, and it
    // keeps no history of lines.
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "cli_history"));
    const auto db = dir / "data" / "database" / "orva.db";
    EXPECT_EQ(sqlite3_query(db, "SELECT content FROM messages WHERE role = 'user' ORDER BY id"), "hello\nkeluar\n");
    EXPECT_EQ(sqlite3_query(db, "SELECT count(*) FROM audit_log"), "0\n");
}

// What goes wrong before the first line is said in Malay and names what failed.
TEST(Cli, AStartThatFailsSaysWhatFailedInMalay) {
    TempDir dir;
    orva::test::write_file(dir / "not-a-folder", "x");
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string error;
    };
    const auto store = dir / "not-a-folder" / "database" / "orva.db";
    const Case cases[] = {
        {{"--data-root", (dir / "not-a-folder").string()},
         1,
         "orva-cli: ORVA tidak dapat dimulakan: Pangkalan data tidak dapat dibuka: " + store.string() + "\n"},
        {{"--warna"}, 2, "orva-cli: pilihan tidak dikenali: --warna\n"},
        {{"--data-root"}, 2, "orva-cli: --data-root memerlukan nama folder\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.front());
        std::vector<std::string> argv{ORVA_CLI_PATH, "--json", "--project-root", (dir / "project").string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = orva::platform::run(argv, std::chrono::seconds(30));
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_TRUE(result.err.starts_with(c.error)) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

// A store that opens but takes no row: the line's answer is the store's own Malay sentence.
TEST(Cli, AStoreThatCannotBeWrittenIsTheLinesErrorInMalay) {
    TempDir dir;
    const auto db = dir / "data" / "database" / "orva.db";
    std::filesystem::create_directories(db.parent_path());
    sqlite3_query(db, "CREATE TABLE messages (id INTEGER PRIMARY KEY AUTOINCREMENT, created_at TEXT NOT NULL, "
                      "role TEXT NOT NULL, content TEXT NOT NULL CHECK (content = ''))");
    const auto written = orva::test::run_cli_output({dir / "project", dir / "data", {}}, {"hello"});
    ASSERT_EQ(written.size(), 1u);
    const auto object = nlohmann::json::parse(written[0]);
    EXPECT_EQ(object.value("error", ""), "Ralat terkawal: Pangkalan data tidak dapat ditulis: " + db.string());
}

// A user who cannot look into the checkout the program was built in still gets a working
// program: it falls back to the installed layout. Run as nobody, from a copy of the program,
// with the checkout hidden behind a root-only folder in a private mount namespace.
TEST(Cli, StartsForAUserWhoCannotReadTheBuildFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing to another user and hiding the checkout need root";
    TempDir dir("orva-nobody");
    namespace fs = std::filesystem;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(dir / "bin");
    fs::copy_file(ORVA_CLI_PATH, dir / "bin" / "orva-cli");
    fs::create_directories(dir / "home");
    ASSERT_EQ(::chown((dir / "home").c_str(), 65534, 65534), 0);
    std::ofstream(dir / "in") << "hai\n";
    const std::string script =
        "mount -t tmpfs -o mode=0700 orva-hidden \"$0\" && "
        "exec setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin HOME=\"$1/home\" "
        "\"$1/bin/orva-cli\" --json < \"$1/in\" > \"$1/out\"";
    const auto run = orva::test::run_in_mount_namespace({"/bin/sh", "-c", script, ORVA_SOURCE_DIR, dir.path().string()},
                                                        std::chrono::seconds(60));
    EXPECT_TRUE(run.ok()) << "exit " << run.exit_code << ": " << run.start_error << run.err;
    const auto out = orva::test::read_file(dir / "out");
    ASSERT_TRUE(nlohmann::json::accept(out)) << out;
    EXPECT_EQ(nlohmann::json::parse(out).value("reply", ""), *orva::ORVACore::_greeting_reply("hai"));
    EXPECT_TRUE(fs::exists(dir / "home" / ".local" / "share" / "ORVA AI" / "database" / "orva.db"));
}

} // namespace

namespace {

// With --events each line's progress comes first, an object a step; every reply says its kind.
TEST(Cli, EventsComeBeforeEachReplyAndRepliesSayTheirKind) {
    TempDir dir;
    std::filesystem::create_directories(dir / "project" / "config");
    const orva::test::CliRun run{dir / "project", dir / "data", {}};
    const std::vector<std::string> lines{"berapa 2 tambah 2", "siapa pencipta telefon"};
    std::vector<nlohmann::json> objects;
    for (const auto &line : orva::test::run_cli_output(run, lines, {"--events"}))
        objects.push_back(nlohmann::json::parse(line));
    std::vector<nlohmann::json> expected;
    for (const char *object :
         {R"({"event": "started"})", R"({"event": "finished"})",
          R"({"reply": "Jawapannya ialah 4.", "kind": "answer", "ai": "none"})", R"({"event": "started"})",
          R"({"event": "asking", "source": "local_model"})", R"({"event": "finished"})"})
        expected.push_back(nlohmann::json::parse(object));
    ASSERT_EQ(objects.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(objects[i], expected[i]) << i;
    EXPECT_EQ(objects.back()["kind"], "error") << objects.back();

    // Without --events nothing but the replies.
    const auto plain = orva::test::run_cli_output(run, lines);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(plain[0])["kind"], "answer");
}

} // namespace
