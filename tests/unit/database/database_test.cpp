/*
 * Exercises ORVADatabase against real SQLite files in a temporary folder: messages, the audit log
 * and the journal that tracks what can be undone. Many tests open a second, raw SQLite connection
 * on the same file, to see what was really stored, to hold a lock, or to damage the tables behind
 * the store's back. Others open files of an older shape and check that opening brings them up to
 * date without losing rows. Concurrency is tried with threads sharing one store and with two
 * processes that each have their own.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "orva/database/database.hpp"
#include "orva/values/runtime_error.hpp"
#include "tests/support/manual_clock.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using orva::ORVADatabase;
using orva::test::TempDir;

// GoogleTest builds a new fixture for each test, so each one starts with its own empty folder and
// no database file.
class Store : public ::testing::Test {
  protected:
    TempDir dir{"orva-db"};
    // Must stay below dir, from which it is initialised. The nested folders do not exist yet, so a
    // test that writes here without the store has to create them first.
    std::filesystem::path file = dir / "a" / "b" / "database" / "orva.db";
};

TEST_F(Store, ConstructionCreatesMissingFoldersAndItsTables) {
    ORVADatabase db(file);
    ASSERT_TRUE(std::filesystem::exists(file));
    SQLite::Database raw(file.string());
    // Names starting with "sqlite_" are left out because SQLite adds tables of its own, such as
    // sqlite_sequence for AUTOINCREMENT.
    SQLite::Statement q(raw, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                             "ORDER BY name");
    std::vector<std::string> tables;
    while (q.executeStep())
        tables.push_back(q.getColumn(0).getString());
    EXPECT_EQ(tables, (std::vector<std::string>{"audit_log", "audit_subjects", "journal", "messages"}));
    EXPECT_TRUE(db.recent_messages().empty());
    EXPECT_TRUE(db.recent_audit().empty());
}

TEST_F(Store, ReopeningKeepsEveryRow) {
    {
        // The inner block closes this store before the file is opened again, so the rows counted
        // below come from disk.
        ORVADatabase db(file);
        db.add_message("user", "A");
        // Details can be given as text or as JSON; the explicit string_view picks the text form.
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
    // The limit picks the newest rows, which are then given in the order they were written: of A,
    // B, C a limit of 2 leaves B, C.
    const auto two = db.recent_messages(2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].content, "B");
    EXPECT_EQ(two[1].content, "C");
    // A limit above the number of rows gives what there is.
    EXPECT_EQ(db.recent_messages(10).size(), 3u);
}

TEST_F(Store, RecentAuditIsNewestFirstWithAllColumns) {
    ORVADatabase db(file);
    db.add_audit("a1", "safe", true, std::string_view("satu"));
    db.add_audit("a2", "sensitive", true, std::string_view("dua"));
    db.add_audit("a3", "critical", false, std::string_view("Dibatalkan pengguna"));
    // Unlike messages, audit rows come newest first: a3, then a2, with a1 cut off by the limit.
    const auto rows = db.recent_audit(2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].action, "a3");
    EXPECT_EQ(rows[0].risk, "critical");
    EXPECT_EQ(rows[0].success, 0);
    EXPECT_EQ(rows[0].details, "Dibatalkan pengguna");
    EXPECT_EQ(rows[1].action, "a2");
    EXPECT_EQ(rows[1].success, 1);
    EXPECT_GT(rows[0].id, rows[1].id);
    // The stamp has whole seconds and no zone suffix.
    EXPECT_TRUE(std::regex_match(rows[0].created_at, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)")));
}

TEST_F(Store, MapDetailsAreJsonWithNonAsciiKept) {
    ORVADatabase db(file);
    nlohmann::ordered_json details;
    details["zfail"] = "café.txt";
    details["amaun"] = 2;
    db.add_audit("copy_path", "sensitive", true, details);
    // Keys keep the order of insertion, so "zfail" stays ahead of "amaun". The expected text has a
    // space after each colon and comma, which nlohmann's plain dump() would not write.
    EXPECT_EQ(db.recent_audit(1)[0].details, R"({"zfail": "café.txt", "amaun": 2})");
}

TEST_F(Store, TextIsStoredAsGivenQuotesNulAndAll) {
    ORVADatabase db(file);
    // The length is given because a string built from the bare literal would end at the NUL. It
    // counts 27 bytes before the NUL, the NUL itself and 4 for "ekor": 32.
    const std::string tricky = std::string("'); DROP TABLE messages; --\0ekor", 32);
    db.add_message("user", tricky);
    EXPECT_EQ(db.recent_messages(1)[0].content, tricky);
}

TEST_F(Store, ConcurrentInsertsFromThreadsLoseNoRow) {
    ORVADatabase db(file);
    constexpr int THREADS = 4, EACH = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) {
                db.add_message("user", std::to_string(t) + ":" + std::to_string(i));
                db.add_audit("x", "safe", true, std::string_view("y"));
            }
        });
    }
    for (auto &t : threads)
        t.join();
    // 4 threads of 50 inserts make 200 rows. The limit of 1000 lies well above that, so it cannot
    // hide surplus rows.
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
            // The child opens a store of its own, since an SQLite connection must not be used
            // across a fork.
            ORVADatabase other(file);
            for (int i = 0; i < EACH; ++i)
                other.add_message("assistant", "anak " + std::to_string(i));
        } catch (...) {
            // An exception must not travel up into the child's copy of the test runner, so it
            // becomes an exit code that the parent checks.
            code = 1;
        }
        // _exit skips destructors and exit handlers, so the child neither closes the inherited db
        // nor runs the remaining tests.
        _exit(code);
    }
    for (int i = 0; i < EACH; ++i)
        db.add_message("user", "induk " + std::to_string(i));
    int status = 0;
    // Waiting first makes sure the child has finished its inserts before the rows are counted.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // 150 rows from each process make 300, well under the limit of 1500.
    const auto rows = db.recent_messages(10 * EACH);
    EXPECT_EQ(rows.size(), static_cast<size_t>(2 * EACH));
    std::set<std::string> distinct;
    for (const auto &row : rows)
        distinct.insert(row.content);
    // "anak N" and "induk N" never coincide, so 300 distinct texts show that no row was replaced
    // by a copy of another.
    EXPECT_EQ(distinct.size(), static_cast<size_t>(2 * EACH));
}

TEST_F(Store, AnInsertWaitsForAnotherConnectionsLockWithinTheBusyTimeout) {
    ORVADatabase db(file);
    SQLite::Database holder(file.string(), SQLite::OPEN_READWRITE);
    // The lock is taken before the releasing thread starts, so the insert below does not race with
    // the start of the transaction.
    holder.exec("BEGIN EXCLUSIVE");
    std::thread release([&] {
        // Held for less than the 10-second busy timeout: the insert must wait, then succeed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.exec("COMMIT");
    });
    EXPECT_NO_THROW(db.add_message("user", "menunggu"));
    // The thread has to be joined before it and holder go out of scope; destroying a joinable
    // std::thread ends the program.
    release.join();
    EXPECT_EQ(db.recent_messages().size(), 1u);
}

// The message a failing store gives, or "" when the call went through.
template <class Call> std::string failure_of(Call &&call) {
    // Only orva::RuntimeError is caught. An exception of an unrelated type, such as SQLite's own,
    // passes through and fails the test.
    try {
        call();
    } catch (const orva::RuntimeError &error) {
        return error.what();
    }
    return "";
}

// Whatever breaks, the caller gets one Malay sentence naming the file, never SQLite's or the
// file system's English.
TEST_F(Store, AStoreThatCannotBeOpenedSaysSoInMalayNamingTheFile) {
    const std::string message = "Pangkalan data tidak dapat dibuka: " + file.string();
    struct Case {
        const char *name;
        std::function<void(const std::filesystem::path &)> spoil;
    };
    // Each entry blocks the path differently: the file has the wrong content, the file is a
    // folder, or the parent folder is a file. SQLite reads a file's header lazily, so for the
    // first entry the constructor itself has to touch the content to fail.
    const Case cases[] = {
        {"text where the database should be",
         [](const auto &f) { orva::test::write_file(f, std::string(200, 'x') + " ini bukan pangkalan data"); }},
        {"a folder where the database should be", [](const auto &f) { std::filesystem::create_directories(f); }},
        {"a file where its folder should be",
         [](const auto &f) { orva::test::write_file(f.parent_path(), "bukan folder"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left; a folder at the file's path would otherwise stop the
        // next case from writing there.
        std::filesystem::remove_all(dir / "a");
        c.spoil(file);
        EXPECT_EQ(failure_of([&] { ORVADatabase db(file); }), message);
    }
}

TEST_F(Store, AFailureAfterOpeningSaysWhetherWritingOrReadingFailed) {
    ORVADatabase db(file);
    db.add_message("user", "A");
    const auto name = file.string();
    {
        SQLite::Database raw(name, SQLite::OPEN_READWRITE);
        // The store stays open while its tables vanish, so the failures below arise in the
        // statements and not in opening the file.
        raw.exec("DROP TABLE messages; DROP TABLE audit_log");
    }
    EXPECT_EQ(failure_of([&] { db.add_message("user", "B"); }), "Pangkalan data tidak dapat ditulis: " + name);
    EXPECT_EQ(failure_of([&] { db.add_audit("open_app", "safe", true, std::string_view("ok")); }),
              "Pangkalan data tidak dapat ditulis: " + name);
    EXPECT_EQ(failure_of([&] { db.recent_messages(); }), "Pangkalan data tidak dapat dibaca: " + name);
    EXPECT_EQ(failure_of([&] { db.recent_audit(); }), "Pangkalan data tidak dapat dibaca: " + name);

    // The file replaced behind the store's back is a store that no longer opens.
    std::filesystem::remove(file);
    orva::test::write_file(file, std::string(200, 'x'));
    // The same add_message that reported a write failure above now reports an opening failure:
    // what went wrong with the file decides the sentence, not which call was made.
    EXPECT_EQ(failure_of([&] { db.add_message("user", "C"); }), "Pangkalan data tidak dapat dibuka: " + name);
    EXPECT_EQ(failure_of([&] { db.recent_audit(); }), "Pangkalan data tidak dapat dibuka: " + name);
}

} // namespace

namespace {

// Joins the storage types of a table's text columns into one string per distinct combination. A
// uniform table gives a single entry, such as "texttexttext" for created_at, role and content;
// mixed rows give more than one. The integer success column is left out.
std::vector<std::string> column_types(const std::filesystem::path &file, const char *table) {
    SQLite::Database raw(file.string());
    SQLite::Statement q(raw, std::string("SELECT DISTINCT typeof(created_at) || typeof(") +
                                 (std::string(table) == "messages" ? "role) || typeof(content)"
                                                                   : "action) || typeof(risk) || typeof(details)") +
                                 " FROM " + table);
    std::vector<std::string> types;
    while (q.executeStep())
        types.push_back(q.getColumn(0).getString());
    return types;
}

TEST_F(Store, TextIsStoredAsText) {
    ORVADatabase db(file);
    db.add_message("user", "hai orva");
    db.add_message("assistant", "Hai! Apa khabar?");
    db.add_audit("open_app", "safe", true, std::string_view("Baik, notepad sedang dibuka."));
    EXPECT_EQ(column_types(file, "messages"), std::vector<std::string>{"texttexttext"});
    EXPECT_EQ(column_types(file, "audit_log"), std::vector<std::string>{"texttexttexttext"});
    SQLite::Database raw(file.string());
    // SQLite never treats a BLOB as equal to a TEXT value, so this count would be 0 if the role
    // had been bound as bytes.
    EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM messages WHERE role = 'user'").getInt(), 1);
    EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM audit_log WHERE risk = 'safe'").getInt(), 1);
}

// A database written by a build that bound text as BLOBs is converted when it is opened:
// the same bytes, now TEXT, and nothing else changes.
// A store written before the journal existed gains it when opened, and keeps its rows.
TEST_F(Store, AStoreWithoutAJournalGainsOneOnOpening) {
    std::filesystem::create_directories(file.parent_path());
    {
        SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The file is marked version 1, while the BLOB test below marks its file 0. The journal
        // therefore has to appear even in a store that already carries the later mark.
        raw.exec("CREATE TABLE messages (id INTEGER PRIMARY KEY AUTOINCREMENT, created_at TEXT NOT NULL, "
                 "role TEXT NOT NULL, content TEXT NOT NULL);"
                 "CREATE TABLE audit_log (id INTEGER PRIMARY KEY AUTOINCREMENT, created_at TEXT NOT NULL, "
                 "action TEXT NOT NULL, risk TEXT NOT NULL, success INTEGER NOT NULL, details TEXT NOT NULL);"
                 "INSERT INTO audit_log (created_at, action, risk, success, details) "
                 "VALUES ('2026-01-01T10:00:00', 'recycle', 'critical', 0, 'Dibatalkan pengguna');"
                 "PRAGMA user_version = 1;");
    }
    ORVADatabase db(file);
    // An empty result, not an exception, shows that the table now exists.
    EXPECT_TRUE(db.recent_journal().empty());
    db.add_journalled_audit("create_file", "safe", "Fail kosong telah dicipta: x", R"({"kind": "create_file"})");
    const auto audit = db.recent_audit();
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[1].details, "Dibatalkan pengguna");
    const auto journal = db.recent_journal();
    ASSERT_EQ(journal.size(), 1u);
    // The entry points at the audit row written by the same call, which is the newest and so comes
    // first.
    EXPECT_EQ(journal[0].audit_id, audit[0].id);
    EXPECT_EQ(journal[0].action, "create_file");
    EXPECT_EQ(journal[0].state, "done");
}

// The journal's own operations: the newest open entry, the undo's two writes, the lookup by audit
// row, and a failed write that leaves neither row.
TEST_F(Store, TheJournalTracksWhatIsUndone) {
    ORVADatabase db(file);
    EXPECT_FALSE(db.newest_open_journal());
    db.add_journalled_audit("create_file", "safe", "satu", "{}");
    // A plain audit row in between has no journal entry, so the lookups below must pass over it.
    db.add_audit("open_app", "safe", true, std::string_view("buka"));
    db.add_journalled_audit("copy_path", "sensitive", "dua", "{}");
    auto newest = db.newest_open_journal();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->action, "copy_path");

    db.set_journal_state(newest->id, "undoing");
    // "undoing" still counts as open, so an undo that was begun but not finished is found again.
    EXPECT_EQ(db.newest_open_journal()->id, newest->id);
    // Writes the undo's own audit row and closes the entry, which makes create_file the newest
    // open one.
    db.finish_undo(newest->id, "undo_action", "sensitive", "dua");
    EXPECT_EQ(db.newest_open_journal()->action, "create_file");
    const auto audit = db.recent_audit();
    ASSERT_EQ(audit.size(), 4u);
    EXPECT_EQ(audit[0].action, "undo_action");
    EXPECT_EQ(audit[0].risk, "sensitive");
    EXPECT_EQ(audit[0].details, "dua");

    // Newest first, the rows are undo_action, copy_path, open_app and create_file. Only the second
    // and fourth have a journal entry, hence a map of two, keyed by audit id.
    const auto by_audit = db.journal_for_audits({audit[0].id, audit[1].id, audit[2].id, audit[3].id});
    ASSERT_EQ(by_audit.size(), 2u);
    EXPECT_EQ(by_audit.at(audit[1].id).state, "undone");
    EXPECT_EQ(by_audit.at(audit[3].id).state, "done");

    // A store that cannot be written takes neither the audit row nor the entry.
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    // Blocks the journal insert alone. The audit insert could still succeed, so the count staying
    // at 4 shows that both writes are one unit.
    raw.exec("CREATE TRIGGER no_entries BEFORE INSERT ON journal BEGIN SELECT RAISE(ABORT, 'nein'); END;");
    EXPECT_THROW(db.add_journalled_audit("create_file", "safe", "tiga", "{}"), orva::RuntimeError);
    EXPECT_EQ(db.recent_audit().size(), 4u);
}

TEST_F(Store, BlobTextFromAnEarlierBuildBecomesTextOnOpening) {
    std::filesystem::create_directories(file.parent_path());
    // Holds bytes that are not valid UTF-8 next to proper multi-byte quotes, so a conversion that
    // repaired or dropped bytes would show.
    const std::string odd = std::string("bait \xff\xfe tidak sah, dan \xe2\x80\x98petikan\xe2\x80\x99");
    {
        // Opening the store once creates the tables; the raw connection then fills them with rows
        // of the older kind.
        ORVADatabase create(file);
        SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
        raw.exec("PRAGMA user_version = 0"); // as the earlier build left it
        SQLite::Statement m(raw, "INSERT INTO messages (created_at, role, content) VALUES (?, ?, ?)");
        const std::string rows[][3] = {{"2026-01-01T10:00:00", "user", "hai"},
                                       {"2026-01-01T10:00:01", "assistant", odd},
                                       {"2026-01-01T10:00:02", "user", ""}};
        for (const auto &row : rows) {
            // Binding through a void pointer stores a BLOB, which a TEXT column keeps as it is.
            // Parameters count from 1. The empty string becomes a zero-length BLOB, not NULL,
            // because data() is never null.
            for (int i = 0; i < 3; ++i)
                m.bind(i + 1, static_cast<const void *>(row[i].data()), static_cast<int>(row[i].size()));
            m.exec();
            // A statement that has run must be reset before new values can be bound to it.
            m.reset();
        }
        SQLite::Statement a(raw, "INSERT INTO audit_log (created_at, action, risk, success, details) "
                                 "VALUES (?, ?, ?, 1, ?)");
        const std::string audit[] = {"2026-01-01T10:00:03", "recycle", "critical", odd};
        for (int i = 0; i < 4; ++i)
            a.bind(i + 1, static_cast<const void *>(audit[i].data()), static_cast<int>(audit[i].size()));
        a.exec();
    }
    // Confirms the starting point: if the rows were already text, the checks after reopening would
    // prove nothing.
    ASSERT_EQ(column_types(file, "messages"), std::vector<std::string>{"blobblobblob"});

    ORVADatabase db(file);
    EXPECT_EQ(column_types(file, "messages"), std::vector<std::string>{"texttexttext"});
    EXPECT_EQ(column_types(file, "audit_log"), std::vector<std::string>{"texttexttexttext"});
    SQLite::Database raw(file.string());
    EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM messages WHERE role = 'user'").getInt(), 2);
    std::string hex;
    // Spells the bytes as SQLite's hex() does, in upper case: 0xE2 gives 'E' from 14 and '2' from
    // 2. The unsigned type keeps bytes above 127 from giving a negative index.
    for (unsigned char c : odd) {
        hex += "0123456789ABCDEF"[c >> 4];
        hex += "0123456789ABCDEF"[c & 15];
    }
    // Compares the stored bytes without going through the store's own reading. The id is 2 because
    // odd was the second row inserted.
    EXPECT_EQ(raw.execAndGet("SELECT hex(content) FROM messages WHERE id = 2").getString(), hex);
    const auto messages = db.recent_messages(10);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].content, odd);
    EXPECT_EQ(messages[2].content, "");
    EXPECT_EQ(db.recent_audit(1).front().details, odd);
    EXPECT_EQ(db.recent_audit(1).front().created_at, "2026-01-01T10:00:03");
}

} // namespace

namespace {

TEST_F(Store, RowsAreStampedByTheClockItIsGiven) {
    // Declared before db, so it outlives the store that reads it.
    orva::test::ManualClock clock;
    ORVADatabase db(file, clock);
    db.add_audit("open_app", "safe", true, std::string_view("ok"));
    // 25 hours move both the day and the hour, from the 14th at 09:26:53 to the 15th at 10:26:53.
    clock.advance(std::chrono::hours(25));
    db.add_audit("open_app", "safe", true, std::string_view("ok"));
    const auto rows = db.recent_audit(2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].created_at, "2026-03-14T09:26:53");
    EXPECT_EQ(rows[0].created_at, "2026-03-15T10:26:53");
}

} // namespace
