#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "orva/core/confirmations/pending_action.hpp"
#include "orva/values/action_result.hpp"

namespace orva {

// Values that the commands of one line share; "browser" is the one that is read.
using SequenceContext = std::map<std::string, std::string>;

// Commands of a line that wait behind a confirmation, with the line's context.
struct HeldCommands {
    std::vector<std::string> commands;
    int next_number = 0;
    SequenceContext context;
};

inline constexpr const char *NOTHING_TO_CONFIRM = "Tiada tindakan yang menunggu pengesahan.";
inline constexpr const char *CONFIRM_TAIL = "Taip \u2018sahkan\u2019 untuk teruskan atau \u2018batal\u2019.";

// The one action that waits for a typed confirmation, and the commands held behind it. Touched
// only by the line in progress.
class Confirmations {
  public:
    inline static const std::set<std::string, std::less<>> YES{"ok",   "ya",     "yes",     "buat",
                                                               "okay", "sahkan", "confirm", "teruskan"};
    inline static const std::set<std::string, std::less<>> NO{"no", "tak", "batal", "tidak", "cancel", "jangan"};

    enum class Answer { yes, no, unclear };
    // A refusal among the line's words wins over a yes: "ya, batal" cancels.
    static Answer read(std::string_view folded);

    // Makes `callback` the waiting action; the reply that asks for the confirmation.
    std::string ask(std::string description, std::string audit_action, std::function<ActionResult()> callback,
                    PendingAction::Audit audit = PendingAction::Audit::by_engine);
    const std::optional<PendingAction> &pending() const { return pending_; }
    bool waiting() const { return pending_.has_value(); }
    // The reply to a line that neither confirms nor cancels.
    std::string reminder() const;

    void hold(HeldCommands held) { held_ = std::move(held); }
    // The waiting action, taken out together with the commands held behind it.
    struct Taken {
        PendingAction action;
        std::optional<HeldCommands> held;
    };
    Taken take();
    // Drops whatever waits.
    void withdraw();

  private:
    std::optional<PendingAction> pending_;
    std::optional<HeldCommands> held_;
};

} // namespace orva
