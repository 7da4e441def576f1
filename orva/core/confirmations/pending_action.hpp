#pragma once

#include <functional>
#include <string>

#include "orva/values/action_result.hpp"

namespace orva {

// The one action that waits for a typed confirmation. Never changed after creation.
struct PendingAction {
    std::string description;
    std::function<ActionResult()> callback;
    std::string audit_action;
};

} // namespace orva
