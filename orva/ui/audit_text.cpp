#include "orva/ui/audit_text.hpp"

#include "orva/ui/texts.hpp"

#include <algorithm>
#include <array>

namespace orva {
namespace {

// The details on one line: a search's list or a script's output would break the columns.
std::string one_line(std::string_view details) {
    std::string line;
    for (std::size_t i = 0; i < details.size(); ++i) {
        if (details[i] == '\r')
            continue;
        line += details[i] == '\n' ? std::string(" / ") : std::string(1, details[i]);
    }
    return line;
}

} // namespace

std::string audit_dialog_text(const std::vector<AuditRow> &rows) {
    if (rows.empty())
        return AUDIT_EMPTY;
    // Shown in a monospaced font: each column padded to its widest entry lines the bars up.
    // The names and stamps are ASCII, so bytes count as columns.
    std::vector<std::array<std::string, 4>> cells;
    std::array<std::size_t, 4> widths{};
    for (const auto &row : rows) {
        std::string risk = row.risk;
        for (char &c : risk)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        cells.push_back({row.created_at, risk, row.action, row.success != 0 ? "OK" : "FAIL"});
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], cells.back()[i].size());
    }
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!text.empty())
            text += '\n';
        for (std::size_t i = 0; i < widths.size(); ++i)
            text += cells[r][i] + std::string(widths[i] - cells[r][i].size(), ' ') + " | ";
        // What the action touched and how it ended, and for a file action whether it can still
        // be taken back.
        text += one_line(rows[r].details);
        if (!rows[r].subject.empty())
            text += " \u2014 " + one_line(rows[r].subject);
        if (!rows[r].undo.empty())
            text += " | " + rows[r].undo;
    }
    return text;
}

} // namespace orva
