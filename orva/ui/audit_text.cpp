#include "orva/ui/audit_text.hpp"

#include "orva/ui/texts.hpp"

#include <algorithm>
#include <array>

namespace orva {

std::string audit_dialog_text(const std::vector<AuditRow> &rows) {
    if (rows.empty())
        return AUDIT_EMPTY;
    // Shown in a monospaced font: each column padded to its widest entry lines the bars up.
    // The names and stamps are ASCII, so bytes count as columns.
    std::vector<std::array<std::string, 3>> cells;
    std::array<std::size_t, 3> widths{};
    for (const auto &row : rows) {
        std::string risk = row.risk;
        for (char &c : risk)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        cells.push_back({row.created_at, risk, row.action});
        for (std::size_t i = 0; i < widths.size(); ++i)
            widths[i] = std::max(widths[i], cells.back()[i].size());
    }
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!text.empty())
            text += '\n';
        for (std::size_t i = 0; i < widths.size(); ++i)
            text += cells[r][i] + std::string(widths[i] - cells[r][i].size(), ' ') + " | ";
        text += rows[r].success != 0 ? "OK" : "FAIL";
    }
    return text;
}

} // namespace orva
