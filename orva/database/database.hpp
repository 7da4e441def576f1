#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "orva/platform/clock.hpp"
#include "orva/values/stored_rows.hpp"

namespace orva {

// The conversation and the audit log in one SQLite file. Every operation opens its own
// connection and closes it before returning, so nothing needs closing and no connection is
// shared between threads. Every failure reaches the caller as an orva::RuntimeError whose
// message is Malay and names the file ("Pangkalan data tidak dapat dibuka: {path}").
class ORVADatabase {
  public:
    // `clock` stamps every row; it must outlive the store.
    explicit ORVADatabase(std::filesystem::path path, const platform::Clock &clock = platform::system_clock());

    void add_message(std::string_view role, std::string_view content);
    void add_audit(std::string_view action, std::string_view risk, bool success, std::string_view details);
    // A map of details is stored as its JSON text with non-ASCII characters kept as themselves.
    void add_audit(std::string_view action, std::string_view risk, bool success, const nlohmann::ordered_json &details);
    // A row whose details cannot say what it was about (a confirmation the user refused is
    // "Dibatalkan pengguna"), kept with its subject, in one transaction.
    void add_audit_about(std::string_view action, std::string_view risk, bool success, std::string_view details,
                         std::string_view subject);

    // A file action that succeeded: its audit row and its journal entry (`record`, JSON text), in
    // one transaction, so that no entry outlives an action that did not happen and no action is
    // audited without its entry.
    void add_journalled_audit(std::string_view action, std::string_view risk, std::string_view details,
                              std::string_view record);
    // The newest journal entries, newest first.
    std::vector<JournalRow> recent_journal(int limit = 10) const;
    // The newest entry not yet undone.
    std::optional<JournalRow> newest_open_journal() const;
    // The entries of these audit rows, keyed by their audit id.
    std::map<std::int64_t, JournalRow> journal_for_audits(const std::vector<std::int64_t> &audit_ids) const;
    // An undo about to move files marks its entry "undoing" first; a restart that finds it so
    // looks at the files to settle which way it went.
    void set_journal_state(std::int64_t id, std::string_view state);
    // The undo's audit row and its entry marked "undone", in one transaction.
    void finish_undo(std::int64_t id, std::string_view action, std::string_view risk, std::string_view details);

    std::vector<MessageRow> recent_messages(int limit = 12) const;
    std::vector<AuditRow> recent_audit(int limit = 50) const;

    const std::filesystem::path &path() const { return path_; }

  private:
    std::string timestamp() const;
    template <class More>
    void audit_with(std::string_view action, std::string_view risk, bool success, std::string_view details,
                    More &&more);

    std::filesystem::path path_;
    const platform::Clock *clock_;
    std::mutex _lock;
};

// JSON text with ", " between items and ": " after keys, non-ASCII written as itself.
std::string spaced_json(const nlohmann::ordered_json &value);

} // namespace orva
