#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <regex>
#include <set>
#include <thread>

#include "orva/database/database.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using orva::ORVADatabase;
using orva::test::TempDir;

class Store : public ::testing::Test {
  protected:
    TempDir dir{"orva-db"};
    std::filesystem::path file = dir / "a" / "b" / "database" / "orva.db";
};

TEST_F(Store, ConstructionCreatesMissingFoldersAndBothTables) {
    ORVADatabase db(file);
    ASSERT_TRUE(std::filesystem::exists(file));
    SQLite::Database raw(file.string());
    SQLite::Statement q(raw, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                             "ORDER BY name");
    std::vector<std::string> tables;
    while (q.executeStep())
        tables.push_back(q.getColumn(0).getString());
    EXPECT_EQ(tables, (std::vector<std::string>{"audit_log", "messages"}));
    EXPECT_TRUE(db.recent_messages().empty());
    EXPECT_TRUE(db.recent_audit().empty());
}

TEST_F(Store, ReopeningKeepsEveryRow) {
    {
        ORVADatabase db(file);
        db.add_message("user", "A");
        db.add_audit("open_app", "safe", true, std::string_view("ok"));
    }
    ORVADatabase again(file);
    EXPECT_EQ(again.recent_messages().size(), 1u);
    EXPECT_EQ(again.recent_audit().size(), 1u);
}

TEST_F(Store, RecentMessagesAreTheNewestOldestFirst) {
    ORVADatabase db(file);
    for (auto content : {"A", "B", "C"})
        db.add_message("user", content);
    const auto two = db.recent_messages(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].content, "B");
    EXPECT_EQ(two[1].content, "C");
    EXPECT_EQ(db.recent_messages(10).size(), 3u);
}

TEST_F(Store, RecentAuditIsNewestFirstWithAllColumns) {
    ORVADatabase db(file);
    db.add_audit("a1", "safe", true, std::string_view("satu"));
    db.add_audit("a2", "sensitive", true, std::string_view("dua"));
    db.add_audit("a3", "critical", false, std::string_view("Dibatalkan pengguna"));
    const auto rows = db.recent_audit(2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].action, "a3");
    EXPECT_EQ(rows[0].risk, "critical");
    EXPECT_EQ(rows[0].success, 0);
    EXPECT_EQ(rows[0].details, "Dibatalkan pengguna");
    EXPECT_EQ(rows[1].action, "a2");
    EXPECT_EQ(rows[1].success, 1);
    EXPECT_GT(rows[0].id, rows[1].id);
    EXPECT_TRUE(std::regex_match(rows[0].created_at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
}

TEST_F(Store, MapDetailsAreJsonWithNonAsciiKept) {
    ORVADatabase db(file);
    nlohmann::ordered_json details;
    details["zfail"] = "café.txt";
    details["amaun"] = 2;
    db.add_audit("copy_path", "sensitive", true, details);
    EXPECT_EQ(db.recent_audit(1)[0].details, R"({"zfail": "café.txt", "amaun": 2})");
}

TEST_F(Store, TextIsStoredAsGivenQuotesNulAndAll) {
    ORVADatabase db(file);
    const std::string tricky = std::string("'); DROP TABLE messages; --\0ekor", 32);
    db.add_message("user", tricky);
    EXPECT_EQ(db.recent_messages(1)[0].content, tricky);
}

TEST_F(Store, ConcurrentInsertsFromThreadsLoseNoRow) {
    ORVADatabase db(file);
    constexpr int THREADS = 4, EACH = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) {
                db.add_message("user", std::to_string(t) + ":" + std::to_string(i));
                db.add_audit("x", "safe", true, std::string_view("y"));
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(db.recent_messages(1000).size(), static_cast<size_t>(THREADS * EACH));
    EXPECT_EQ(db.recent_audit(1000).size(), static_cast<size_t>(THREADS * EACH));
}

TEST_F(Store, TwoProcessesOnOneFileLoseNoRowAndReadersSeeAConsistentLog) {
    ORVADatabase db(file);
    constexpr int EACH = 150;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        try {
            ORVADatabase other(file);
            for (int i = 0; i < EACH; ++i)
                other.add_message("assistant", "anak " + std::to_string(i));
        } catch (...) {
            code = 1;
        }
        _exit(code);
    }
    for (int i = 0; i < EACH; ++i)
        db.add_message("user", "induk " + std::to_string(i));
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto rows = db.recent_messages(10 * EACH);
    EXPECT_EQ(rows.size(), static_cast<size_t>(2 * EACH));
    std::set<std::string> distinct;
    for (const auto &row : rows)
        distinct.insert(row.content);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(2 * EACH));
}

TEST_F(Store, AnInsertWaitsForAnotherConnectionsLockWithinTheBusyTimeout) {
    ORVADatabase db(file);
    SQLite::Database holder(file.string(), SQLite::OPEN_READWRITE);
    holder.exec("BEGIN EXCLUSIVE");
    std::thread release([&] {
        // Held for less than the 10-second busy timeout: the insert must wait, then succeed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.exec("COMMIT");
    });
    EXPECT_NO_THROW(db.add_message("user", "menunggu"));
    release.join();
    EXPECT_EQ(db.recent_messages().size(), 1u);
}

TEST_F(Store, AFileThatIsNotADatabaseIsAnErrorForTheCaller) {
    orva::test::write_file(file, "ini bukan pangkalan data, cuma teks biasa yang cukup panjang untuk dibaca");
    EXPECT_THROW(ORVADatabase db(file), std::exception);
}

} // namespace
