#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "orva/actions/windows_actions.hpp"
#include "orva/values/action_result.hpp"
#include "orva/values/stored_rows.hpp"

namespace orva {

inline constexpr const char *NOTHING_TO_UNDO = "Tiada tindakan fail untuk diurungkan.";

// Where a journal entry stands, in the words the history list uses.
enum class Standing { undoable, undone, blocked };
std::string_view standing_text(Standing standing);

// Taking back file actions: the journal record an action leaves, the checks that the world is as
// the action left it, and the undo itself. Keeps no state; the store keeps the journal.
class Undo {
  public:
    // `actions` applies the path rules and moves things; it must outlive this.
    explicit Undo(WindowsActions &actions) : actions_(actions) {}

    // The record to journal for an action's result (JSON text), taken right after the action:
    // what was done, its paths and how the items it made or moved look now. Nothing for a result
    // that is no undoable file action.
    std::optional<std::string> record(const ActionResult &result) const;

    // What undoing `entry` would do ("pindahkan ‘Laporan’ kembali ke …"), or why it cannot.
    struct Plan {
        bool ready = false;
        std::string text; // the account of what will happen, or what is in the way
    };
    Plan plan(const JournalRow &entry) const;
    Standing standing(const JournalRow &entry) const;
    // Checks again, then takes the action back. The message begins "Tindakan diurungkan: " or,
    // when the world changed since the question, "Tidak boleh diurungkan: ".
    ActionResult perform(const JournalRow &entry) const;
    // For an entry left "undoing" by an interrupted undo: whether the files show it finished.
    bool finished(const JournalRow &entry) const;
    // The action's own message, as the journal keeps it.
    static std::string description(const JournalRow &entry);

  private:
    WindowsActions &actions_;
};

} // namespace orva
