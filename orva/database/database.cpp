/*
 * Stores messages, audit rows, undo journal entries and audit subjects in one SQLite file, and
 * turns storage failures into Malay errors. The constructor creates the tables and converts old
 * blob values, so later methods can count on the schema. Methods that add or change rows hold
 * _lock while they write; reads do not take it and leave the coordination between connections to
 * SQLite's file locking. Writes that belong together go through audit_with, which inserts the
 * audit row and lets a callback add or update the related row in the same transaction. Rows are
 * ordered by id, not by their stamp.
 */
#include "orva/database/database.hpp"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>

#include "orva/platform/clock.hpp"
#include "orva/text/path.hpp"
#include "orva/values/runtime_error.hpp"

namespace orva {
namespace {

// How long a connection waits for another connection's lock on the file before SQLite gives up
// with a busy error, which guarded then reports as a failed read or write.
constexpr int BUSY_TIMEOUT_MS = 10'000;

// SQLite takes file names as UTF-8, hence the conversion. A missing file is created, but a missing
// folder is not, which is why the constructor makes the folder first.
SQLite::Database connect(const std::filesystem::path &path) {
    return SQLite::Database(text::utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, BUSY_TIMEOUT_MS);
}

// Runs each time a store is constructed, so every statement must be harmless on a file that
// already has its tables. IF NOT EXISTS also means that a column added here would not reach an
// existing table. AUTOINCREMENT never reuses an id, so ordering by id is insertion order and a
// stored audit_id cannot come to mean a later row.
constexpr const char *SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    created_at TEXT NOT NULL,
    role TEXT NOT NULL,
    content TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS audit_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    created_at TEXT NOT NULL,
    action TEXT NOT NULL,
    risk TEXT NOT NULL,
    success INTEGER NOT NULL,
    details TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS journal (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    created_at TEXT NOT NULL,
    audit_id INTEGER NOT NULL,
    action TEXT NOT NULL,
    record TEXT NOT NULL,
    state TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS audit_subjects (
    audit_id INTEGER PRIMARY KEY,
    subject TEXT NOT NULL
);
)sql";

// The text is copied into a std::string because a string_view need not end in a null. SQLite gets
// its own copy too, so the temporary may die when this returns.
void bind_text(SQLite::Statement &statement, int index, std::string_view text) {
    statement.bind(index, std::string(text));
}

// Earlier builds bound every text as a BLOB, so `WHERE role = 'user'` found nothing and the
// sqlite3 tool showed bytes. Turn those values into TEXT with the same bytes, all in one
// transaction, once: user_version 1 marks a database whose text columns are text.
constexpr int TEXT_COLUMNS_VERSION = 1;
// The typeof test leaves values that are already TEXT alone. Only messages and audit_log are
// converted, not journal or audit_subjects.
constexpr const char *BLOBS_TO_TEXT = R"sql(
UPDATE messages SET created_at = CAST(created_at AS TEXT) WHERE typeof(created_at) = 'blob';
UPDATE messages SET role = CAST(role AS TEXT) WHERE typeof(role) = 'blob';
UPDATE messages SET content = CAST(content AS TEXT) WHERE typeof(content) = 'blob';
UPDATE audit_log SET created_at = CAST(created_at AS TEXT) WHERE typeof(created_at) = 'blob';
UPDATE audit_log SET action = CAST(action AS TEXT) WHERE typeof(action) = 'blob';
UPDATE audit_log SET risk = CAST(risk AS TEXT) WHERE typeof(risk) = 'blob';
UPDATE audit_log SET details = CAST(details AS TEXT) WHERE typeof(details) = 'blob';
)sql";

// A new file starts with user_version 0, so it too passes through here once: the updates find no
// rows and the version becomes 1.
void convert_blob_text(SQLite::Database &db) {
    if (db.execAndGet("PRAGMA user_version").getInt() >= TEXT_COLUMNS_VERSION)
        return;
    // If any update throws, the destructor rolls everything back. The version lives in the
    // database file and is set inside the same transaction, so a half-converted file never carries
    // the mark and the next start tries again.
    SQLite::Transaction transaction(db);
    db.exec(BLOBS_TO_TEXT);
    db.exec("PRAGMA user_version = " + std::to_string(TEXT_COLUMNS_VERSION));
    transaction.commit();
}

// What the user reads when the store fails: Malay, naming the file, never SQLite's English.
enum class Step { open, write, read };

// Being noreturn, it lets the catch blocks in guarded end without a value.
[[noreturn]] void fail(Step step, const std::filesystem::path &path) {
    const char *head = step == Step::open    ? "Pangkalan data tidak dapat dibuka: "
                       : step == Step::write ? "Pangkalan data tidak dapat ditulis: "
                                             : "Pangkalan data tidak dapat dibaca: ";
    throw RuntimeError(head + text::utf8(path));
}

// A file that cannot be opened, or is no database, fails on its first statement, whatever that
// statement was for: to the user that is the store not opening.
bool is_open_failure(const SQLite::Exception &error) {
    // Extended result codes keep the primary code in their low byte: 526 (a directory where a file
    // was expected) & 0xff is 14, SQLITE_CANTOPEN. Without the mask such variants would miss the
    // comparison.
    const int code = error.getErrorCode() & 0xff;
    return code == SQLITE_CANTOPEN || code == SQLITE_NOTADB || code == SQLITE_PERM || code == SQLITE_AUTH;
}

// Runs the body and passes its result through, which may be void. SQLite and filesystem errors
// become a RuntimeError, with `step` choosing the wording unless the error means the file did not
// open; other exceptions pass unchanged.
template <class Body> auto guarded(Step step, const std::filesystem::path &path, Body &&body) {
    try {
        return body();
    } catch (const SQLite::Exception &error) {
        fail(is_open_failure(error) ? Step::open : step, path);
    } catch (const std::filesystem::filesystem_error &) {
        // Comes from creating the parent folder in the constructor, so it counts as a failure to
        // open.
        fail(Step::open, path);
    }
}

// Takes neither the lock nor a transaction, so a caller can run it alone or as the first part of a
// larger transaction on the same connection.
void insert_audit(SQLite::Database &db, std::string_view now, std::string_view action, std::string_view risk,
                  bool success, std::string_view details) {
    SQLite::Statement insert(
        db, "INSERT INTO audit_log (created_at, action, risk, success, details) VALUES (?, ?, ?, ?, ?)");
    bind_text(insert, 1, now);
    bind_text(insert, 2, action);
    bind_text(insert, 3, risk);
    insert.bind(4, success ? 1 : 0);
    bind_text(insert, 5, details);
    insert.exec();
}

// Ends in a space because callers append their WHERE or ORDER BY directly. It must select each
// column that journal_row looks up by name.
constexpr const char *JOURNAL_COLUMNS = "SELECT id, created_at, audit_id, action, record, state FROM journal ";

// Needs a statement whose last executeStep returned true. The values are listed in the order of
// JournalRow's fields, so reordering either side alone would mix up the strings.
JournalRow journal_row(SQLite::Statement &query) {
    return {query.getColumn("id").getInt64(),       query.getColumn("created_at").getString(),
            query.getColumn("audit_id").getInt64(), query.getColumn("action").getString(),
            query.getColumn("record").getString(),  query.getColumn("state").getString()};
}

} // namespace

// Local time to the second with no zone offset, so two rows can share a stamp and a clock change
// can make a later row look earlier. Queries therefore sort by id.
std::string ORVADatabase::timestamp() const {
    return clock_->local_time_text("%Y-%m-%dT%H:%M:%S");
}

// Walks objects and arrays itself because compact dump() writes no spaces after separators.
// {"a":[1,2]} becomes {"a": [1, 2]}, keys stay in insertion order, and empty containers give {}
// and [].
std::string spaced_json(const nlohmann::ordered_json &value) {
    if (value.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto &[key, item] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            out += nlohmann::ordered_json(key).dump();
            out += ": ";
            out += spaced_json(item);
        }
        return out + "}";
    }
    if (value.is_array()) {
        std::string out = "[";
        bool first = true;
        for (const auto &item : value) {
            if (!first)
                out += ", ";
            first = false;
            out += spaced_json(item);
        }
        return out + "]";
    }
    // Scalars end the recursion. The false keeps non-ASCII characters unescaped, and replace puts
    // a substitute character for invalid UTF-8 in a string value where the default would throw.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

ORVADatabase::ORVADatabase(std::filesystem::path path, const platform::Clock &clock)
    : path_(std::move(path)), clock_(&clock) {
    guarded(Step::open, path_, [&] {
        // A bare file name has an empty parent path, so there is no folder to create.
        if (path_.has_parent_path())
            std::filesystem::create_directories(path_.parent_path());
        auto db = connect(path_);
        db.exec(SCHEMA);
        // Must follow SCHEMA: the updates name tables that a new file does not have until then.
        convert_blob_text(db);
    });
}

void ORVADatabase::add_message(std::string_view role, std::string_view content) {
    std::lock_guard guard(_lock);
    guarded(Step::write, path_, [&] {
        auto db = connect(path_);
        SQLite::Statement insert(db, "INSERT INTO messages (created_at, role, content) VALUES (?, ?, ?)");
        const auto now = timestamp();
        bind_text(insert, 1, now);
        bind_text(insert, 2, role);
        bind_text(insert, 3, content);
        insert.exec();
    });
}

void ORVADatabase::add_audit(std::string_view action, std::string_view risk, bool success, std::string_view details) {
    std::lock_guard guard(_lock);
    guarded(Step::write, path_, [&] {
        auto db = connect(path_);
        // A single insert is its own transaction in SQLite, so none is opened here.
        insert_audit(db, timestamp(), action, risk, success, details);
    });
}

void ORVADatabase::add_journalled_audit(std::string_view action, std::string_view risk, std::string_view details,
                                        std::string_view record) {
    // Success is fixed to true, since only actions that happened get a journal entry. The entry
    // starts as 'done' and shares the audit row's stamp and action.
    audit_with(action, risk, true, details, [&](SQLite::Database &db, std::int64_t audit_id, const std::string &now) {
        SQLite::Statement insert(
            db, "INSERT INTO journal (created_at, audit_id, action, record, state) VALUES (?, ?, ?, ?, 'done')");
        bind_text(insert, 1, now);
        insert.bind(2, audit_id);
        bind_text(insert, 3, action);
        bind_text(insert, 4, record);
        insert.exec();
    });
}

std::vector<JournalRow> ORVADatabase::recent_journal(int limit) const {
    return guarded(Step::read, path_, [&] {
        auto db = connect(path_);
        SQLite::Statement query(db, std::string(JOURNAL_COLUMNS) + "ORDER BY id DESC LIMIT ?");
        query.bind(1, limit);
        std::vector<JournalRow> rows;
        while (query.executeStep())
            rows.push_back(journal_row(query));
        return rows;
    });
}

std::optional<JournalRow> ORVADatabase::newest_open_journal() const {
    return guarded(Step::read, path_, [&]() -> std::optional<JournalRow> {
        auto db = connect(path_);
        // Both 'done' and 'undoing' count as open. If entry 7 is 'undone' and 6 is 'done', this
        // returns 6, so repeated undos step back through the history.
        SQLite::Statement query(db, std::string(JOURNAL_COLUMNS) + "WHERE state <> 'undone' ORDER BY id DESC LIMIT 1");
        if (query.executeStep())
            return journal_row(query);
        return std::nullopt;
    });
}

std::map<std::int64_t, JournalRow> ORVADatabase::journal_for_audits(const std::vector<std::int64_t> &audit_ids) const {
    return guarded(Step::read, path_, [&] {
        std::map<std::int64_t, JournalRow> rows;
        // minmax_element on an empty list returns end iterators, which must not be dereferenced
        // below.
        if (audit_ids.empty())
            return rows;
        auto db = connect(path_);
        // A range needs just two parameters however long the list is, but may fetch too much. For
        // ids 3, 9 and 5 it reads 3 to 9, and the find below drops an entry for audit row 4.
        SQLite::Statement query(db, std::string(JOURNAL_COLUMNS) + "WHERE audit_id BETWEEN ? AND ?");
        const auto [low, high] = std::minmax_element(audit_ids.begin(), audit_ids.end());
        query.bind(1, *low);
        query.bind(2, *high);
        while (query.executeStep()) {
            auto row = journal_row(query);
            if (std::find(audit_ids.begin(), audit_ids.end(), row.audit_id) != audit_ids.end())
                rows.emplace(row.audit_id, std::move(row));
        }
        return rows;
    });
}

// Writes the state without an audit row; the change to 'undone' goes through finish_undo instead.
// An id that matches no entry changes nothing and raises no error.
void ORVADatabase::set_journal_state(std::int64_t id, std::string_view state) {
    std::lock_guard guard(_lock);
    guarded(Step::write, path_, [&] {
        auto db = connect(path_);
        SQLite::Statement update(db, "UPDATE journal SET state = ? WHERE id = ?");
        bind_text(update, 1, state);
        update.bind(2, id);
        update.exec();
    });
}

void ORVADatabase::finish_undo(std::int64_t id, std::string_view action, std::string_view risk,
                               std::string_view details) {
    // The callback ignores the new audit id: the journal entry keeps the id of the action it
    // undid, so its standing still shows beside that action in the audit list.
    audit_with(action, risk, true, details, [&](SQLite::Database &db, std::int64_t, const std::string &) {
        SQLite::Statement update(db, "UPDATE journal SET state = 'undone' WHERE id = ?");
        update.bind(1, id);
        update.exec();
    });
}

// An audit row and what `more` writes with it (given the row's id and stamp), in one transaction
// under the lock: both are there afterwards, or neither.
template <class More>
void ORVADatabase::audit_with(std::string_view action, std::string_view risk, bool success, std::string_view details,
                              More &&more) {
    // std::mutex is not recursive, so `more` must write through the connection it is given and
    // never call a method that takes _lock.
    std::lock_guard guard(_lock);
    guarded(Step::write, path_, [&] {
        auto db = connect(path_);
        SQLite::Transaction transaction(db);
        const auto now = timestamp();
        insert_audit(db, now, action, risk, success, details);
        // The row id is read before `more` runs, because an insert in there would change it. It
        // belongs to this connection, so inserts elsewhere cannot affect it. If `more` throws,
        // commit is not reached and the audit row is rolled back too.
        more(db, db.getLastInsertRowid(), now);
        transaction.commit();
    });
}

void ORVADatabase::add_audit(std::string_view action, std::string_view risk, bool success,
                             const nlohmann::ordered_json &details) {
    // The explicit string_view selects the text overload, as a std::string could also convert to
    // JSON. The lock is left to that overload; taking it here as well would deadlock.
    add_audit(action, risk, success, std::string_view(spaced_json(details)));
}

void ORVADatabase::add_audit_about(std::string_view action, std::string_view risk, bool success,
                                   std::string_view details, std::string_view subject) {
    audit_with(action, risk, success, details, [&](SQLite::Database &db, std::int64_t audit_id, const std::string &) {
        SQLite::Statement insert(db, "INSERT INTO audit_subjects (audit_id, subject) VALUES (?, ?)");
        insert.bind(1, audit_id);
        bind_text(insert, 2, subject);
        insert.exec();
    });
}

std::vector<MessageRow> ORVADatabase::recent_messages(int limit) const {
    return guarded(Step::read, path_, [&] {
        auto db = connect(path_);
        SQLite::Statement query(db, "SELECT role, content, created_at FROM messages ORDER BY id DESC LIMIT ?");
        query.bind(1, limit);
        std::vector<MessageRow> rows;
        while (query.executeStep())
            rows.push_back({query.getColumn("role").getString(), query.getColumn("content").getString(),
                            query.getColumn("created_at").getString()});
        // The query picks the newest rows, and the reversal returns them in conversation order.
        // With ids 1 to 20 and a limit of 12, it reads 20 down to 9 and returns 9 up to 20.
        std::reverse(rows.begin(), rows.end());
        return rows;
    });
}

std::vector<AuditRow> ORVADatabase::recent_audit(int limit) const {
    return guarded(Step::read, path_, [&] {
        auto db = connect(path_);
        // The left join keeps audit rows that have no subject, and COALESCE gives them an empty
        // string instead of NULL. Since audit_id is the primary key of audit_subjects, the join
        // cannot duplicate a row.
        SQLite::Statement query(
            db, "SELECT a.id, a.created_at, a.action, a.risk, a.success, a.details, COALESCE(s.subject, '') AS subject "
                "FROM audit_log a LEFT JOIN audit_subjects s ON s.audit_id = a.id ORDER BY a.id DESC LIMIT ?");
        query.bind(1, limit);
        std::vector<AuditRow> rows;
        while (query.executeStep()) {
            // The empty braces leave the undo standing unset; ORVACore::recent_audit fills it for
            // rows that have a journal entry.
            rows.push_back({query.getColumn("id").getInt64(),
                            query.getColumn("created_at").getString(),
                            query.getColumn("action").getString(),
                            query.getColumn("risk").getString(),
                            query.getColumn("success").getInt64(),
                            query.getColumn("details").getString(),
                            {},
                            query.getColumn("subject").getString()});
        }
        return rows;
    });
}

} // namespace orva
