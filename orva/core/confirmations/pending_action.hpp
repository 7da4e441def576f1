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
    // Who writes the outcome's audit row: the engine, under the tier "critical"; or the action
    // itself, when that row must share a transaction with what the action records (an undo).
    enum class Audit { by_engine, by_action };
    Audit audit = Audit::by_engine;
};

} // namespace orva
