#include "orva/ui/audit_text.hpp"

#include "orva/ui/texts.hpp"

namespace orva {

std::string audit_dialog_text(const std::vector<AuditRow> &rows) {
    if (rows.empty())
        return AUDIT_EMPTY;
    std::string text;
    for (const auto &row : rows) {
        if (!text.empty())
            text += '\n';
        std::string risk = row.risk;
        for (char &c : risk)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        text += row.created_at + " | " + risk + " | " + row.action + " | " + (row.success != 0 ? "OK" : "FAIL");
    }
    return text;
}

} // namespace orva
