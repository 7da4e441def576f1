#include <gtest/gtest.h>

#include <cstdio>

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
}

TEST(Cli, DataRootSettingsAreReadAndTheFolderIsCreated) {
    TempDir dir;
    const auto replies = orva::test::run_cli_json({dir / "p", dir / "deep" / "er" / "data", {}}, {"tq"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir / "deep" / "er" / "data" / "database" / "orva.db"));
}

} // namespace
