// "urungkan" and "sejarah tindakan": the engine's side of the undo journal. The undo part decides
// what an entry allows; the store keeps the entries; this wires the two through the confirmation.
#include "orva/core/engine.hpp"

#include "orva/core/routing/route_table.hpp"

namespace orva {
namespace {

constexpr std::size_t HISTORY_ENTRIES = 10;

} // namespace

void ORVACore::settle_interrupted() {
    for (const auto &entry : db_.recent_journal(static_cast<int>(HISTORY_ENTRIES))) {
        if (entry.state != "undoing")
            continue;
        if (undo_.finished(entry))
            db_.finish_undo(entry.id, route_row(Route::Undo).audit_name(), risk_key(RiskTier::sensitive),
                            Undo::description(entry));
        else
            db_.set_journal_state(entry.id, "done");
    }
}

std::string ORVACore::undo_last() {
    settle_interrupted();
    const auto entry = db_.newest_open_journal();
    if (!entry)
        return NOTHING_TO_UNDO;
    const auto &row = route_row(Route::Undo);
    auto plan = undo_.plan(*entry);
    if (!plan.ready)
        return refuse(row.audit_name(), *row.tier, std::move(plan.text));
    return _confirm(
        "Urungkan: " + plan.text, std::string(row.audit_name()),
        [this, entry = *entry] { return carry_out_undo(entry); }, PendingAction::Audit::by_action);
}

ActionResult ORVACore::carry_out_undo(const JournalRow &entry) {
    const auto &row = route_row(Route::Undo);
    const auto name = row.audit_name();
    const auto risk = risk_key(*row.tier);
    // Marked first: an undo cut short by the end of the process is settled from the files later,
    // so the entry ends up undoable or undone, never both.
    db_.set_journal_state(entry.id, "undoing");
    auto result = undo_.perform(entry);
    if (result.success) {
        db_.finish_undo(entry.id, name, risk, Undo::description(entry));
    } else {
        db_.set_journal_state(entry.id, "done");
        db_.add_audit(name, risk, false, std::string_view(result.message));
    }
    return result;
}

std::string ORVACore::undo_history() {
    settle_interrupted();
    const auto entries = db_.recent_journal(static_cast<int>(HISTORY_ENTRIES));
    if (entries.empty())
        return NOTHING_TO_UNDO;
    std::string reply = "Sejarah tindakan fail (terbaru dahulu):";
    int number = 0;
    for (const auto &entry : entries)
        reply += "\n" + std::to_string(++number) + ". " + Undo::description(entry) + " \u2014 " +
                 std::string(standing_text(undo_.standing(entry)));
    return reply;
}

std::vector<AuditRow> ORVACore::recent_audit(int limit) {
    auto rows = db_.recent_audit(limit);
    std::vector<std::int64_t> ids;
    for (const auto &row : rows)
        ids.push_back(row.id);
    const auto entries = db_.journal_for_audits(ids);
    for (auto &row : rows)
        if (auto it = entries.find(row.id); it != entries.end())
            row.undo = standing_text(undo_.standing(it->second));
    return rows;
}

} // namespace orva
