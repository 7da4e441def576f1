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
};

} // namespace orva
