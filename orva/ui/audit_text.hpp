#pragma once

#include <string>
#include <vector>

#include "orva/core/audit.hpp"

namespace orva {

// The audit dialog's text: one line per row in the order given ("created_at | RISK | action |
// OK or FAIL | details", each column padded to its widest entry, then " — " and what a refused
// confirmation asked, and " | " and whether it can still be undone for a journalled file action),
// or the empty-log sentence when there are no rows.
std::string audit_dialog_text(const std::vector<AuditRow> &rows);

} // namespace orva
