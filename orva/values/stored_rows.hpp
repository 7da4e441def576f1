#pragma once

#include <cstdint>
#include <string>

namespace orva {

// One message of the conversation as the store keeps it.
struct MessageRow {
    std::string role;
    std::string content;
    std::string created_at; // local time, "YYYY-MM-DDTHH:MM:SS"
};

// One entry of the audit log as the store keeps it.
struct AuditRow {
    std::int64_t id = 0;
    std::string created_at;
    std::string action;
    std::string risk;
    std::int64_t success = 0;
    std::string details;
    // For a journalled action, whether it can still be undone, in the words of the history list;
    // empty for every other row. The store leaves it empty: the engine fills it in.
    std::string undo = {};
    // What the row was about when its details do not say, such as the question of a confirmation
    // the user refused; empty otherwise.
    std::string subject = {};
};

// One entry of the undo journal: a file action that succeeded, with what it takes to check later
// that nothing changed since, and whether it has been taken back.
struct JournalRow {
    std::int64_t id = 0;
    std::string created_at;
    std::int64_t audit_id = 0; // the action's own audit row
    std::string action;        // its audit name
    std::string record;        // JSON: what was done, the paths and their snapshots
    std::string state;         // "done", "undoing" or "undone"
};

} // namespace orva
