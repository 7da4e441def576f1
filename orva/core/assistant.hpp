#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orva/core/audit.hpp"
#include "orva/core/engine_events.hpp"
#include "orva/core/reply.hpp"
#include "orva/values/action_result.hpp"

namespace orva {

// What a front end asks of the engine, and nothing more. ORVACore is the real one; a test may
// put a slow or failing one in its place to see how the window copes. The threading rules of
// ORVACore (engine.hpp) hold for every implementation.
class Assistant {
  public:
    virtual ~Assistant() = default;

    // The reply to one typed line (its text possibly empty).
    virtual Reply handle(std::string_view raw_text) = 0;
    // The newest stored messages of the conversation, oldest first.
    virtual std::vector<MessageRow> recent_messages(int limit) = 0;
    // The newest audit entries, newest first.
    virtual std::vector<AuditRow> recent_audit(int limit) = 0;
    // The PC's memory and disk figures for the telemetry card.
    virtual ActionResult system_status() = 0;
    // The key of the language model now serving ("none" without one), and the same after
    // making sure the local model is ready.
    virtual std::string ai_provider() = 0;
    virtual std::string warm_ai() = 0;
    // Follows the progress of every line from now on. An assistant with no progress to report
    // never calls it.
    virtual void subscribe(EngineListener) {}
    // Stops the line that runs now; callable from any thread, returns at once. The line's
    // requests are abandoned and its child processes ended, and `handle` soon returns what
    // was shown so far, marked as stopped. Nothing happens when no line runs.
    virtual void stop() {}
};

} // namespace orva
