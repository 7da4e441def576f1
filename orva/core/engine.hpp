#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "orva/actions/windows_actions.hpp"
#include "orva/core/answer_limits.hpp"
#include "orva/core/assistant.hpp"
#include "orva/core/pending_action.hpp"
#include "orva/core/service_addresses.hpp"
#include "orva/core/settings.hpp"
#include "orva/database/database.hpp"
#include "orva/google_ai/google_ai_client.hpp"
#include "orva/knowledge/knowledge_retriever.hpp"
#include "orva/ollama/ollama_client.hpp"
#include "orva/platform/clock.hpp"

namespace orva {

// Values that the commands of one line share; "browser" is the one that is read.
using SequenceContext = std::map<std::string, std::string>;

// The assistant's engine: turns one line of user text into one reply.
//
// Threads. The front ends call into the engine from more than one thread, under this contract:
// - `handle` takes one line at a time. The window sends a line only when the one before has been
//   answered, and the engine serialises the calls itself as well, so the pending confirmation,
//   the held commands and the routing context never see two lines at once.
// - `db` may be used from any thread: it has its own lock and opens a connection per operation
//   (the audit dialog reads it on the window thread while a line runs).
// - `actions` keeps no state that its status calls change: `system_status` and `is_admin` may
//   run on the window thread's telemetry timer while a line runs on a worker.
// - `clock`, `root`, `data_root`, `settings` and `limits` are fixed once construction ends; read them
//   from anywhere.
// - Everything else (`pending`, the held commands) is touched only inside `handle`. Any cache
//   added to the engine must follow the same rule or carry its own lock.
// - `last_google_error` is written inside `handle` and read by `ai_provider`, which a front end
//   may call from another thread; it carries its own lock.
class ORVACore : public Assistant {
  public:
    inline static const std::set<std::string, std::less<>> YES{"ok",   "ya",     "yes",     "buat",
                                                               "okay", "sahkan", "confirm", "teruskan"};
    inline static const std::set<std::string, std::less<>> NO{"no", "tak", "batal", "tidak", "cancel", "jangan"};

    // `addresses` says where the parts reach outside services (tests and the ORVA_*_URL
    // variables point them at local servers). Construction touches no network.
    // `clock` is the time every part of the engine reads (the store's stamps, the knowledge
    // caches' expiry, the date the models are told); tests pass one they control. It must
    // outlive the engine.
    explicit ORVACore(std::filesystem::path project_root, std::optional<std::filesystem::path> data_root = std::nullopt,
                      ServiceAddresses addresses = {}, const platform::Clock &clock = platform::system_clock());

    // The only entry point of a front end: the reply to show and speak (possibly empty).
    std::string handle(std::string_view raw_text) override;
    Reply reply_to(std::string_view raw_text) override;
    std::vector<MessageRow> recent_messages(int limit) override { return db.recent_messages(limit); }
    std::vector<AuditRow> recent_audit(int limit) override { return db.recent_audit(limit); }
    ActionResult system_status() override { return actions.system_status(); }
    // Which AI serves now: "google", "ollama", "ollama_fallback", "google_error" or "none".
    std::string ai_provider() override;
    // Readies the AI at start-up: "google", "ollama" or "none".
    std::string warm_ai() override;
    bool ai_online() const;
    // The message of the last failed cloud request, or empty.
    std::string last_google_error() const;
    void set_last_google_error(std::string message);
    Settings current_settings() const override { return settings; }

    // Run at once and audit; ask for confirmation; ask for confirmation of shell text.
    std::string _run(std::string_view name, std::string_view risk, const std::function<ActionResult()> &callback);
    std::string _confirm(std::string description, std::string name, std::function<ActionResult()> callback);
    // A planned script is shown whole: the model wrote it, and every line of it will run.
    enum class ShellPreview { cut, whole };
    std::string _confirm_shell(std::string_view engine, std::string_view command,
                               std::function<ActionResult()> callback,
                               std::optional<std::string> description = std::nullopt,
                               ShellPreview preview = ShellPreview::cut);
    std::string _handle_confirmation(std::string_view folded);

    // Routing.
    static std::vector<std::string> _split_commands(std::string_view command_text);
    std::string _route_commands(std::string_view command_text);
    std::string _route(std::string_view test_text, std::string_view typed, SequenceContext *context = nullptr);

    // Social replies and help.
    static std::optional<std::string> _greeting_reply(std::string_view test_text);
    static std::optional<std::string> _conversation_reply(std::string_view text);
    static std::string help_text();

    // The answer for a line that no command row takes.
    std::string _answer_question(std::string_view question);
    // The question with the default country added where it asks about a prime minister and
    // names no country; used for retrieval and models, never shown.
    std::string _add_default_context(std::string_view question) const;
    static std::optional<std::string> _solve_arithmetic(std::string_view question);

    // The planner hook: a PowerShell confirmation for a request no row knows, or nothing.
    static bool _looks_like_action_request(std::string_view text);
    std::optional<std::string> _plan_windows_action(std::string_view typed, bool force = false);

    const platform::Clock &clock;
    std::filesystem::path root;
    std::filesystem::path data_root;
    Settings settings;
    // Set before the first line (tests shorten them); read by every answering step.
    AnswerLimits limits;
    ORVADatabase db;
    WindowsActions actions;
    KnowledgeRetriever knowledge;
    GoogleAIClient google;
    OllamaClient ollama;
    std::optional<PendingAction> pending;

  private:
    std::mutex handle_lock_;
    mutable std::mutex status_lock_;
    std::string last_google_error_;
    // Commands of a line that were postponed behind a confirmation, with the line's context.
    struct HeldCommands {
        std::vector<std::string> commands;
        int next_number = 0;
        SequenceContext context;
    };

    // Routes `commands` numbered from `first_number`; holds the rest when one asks to confirm.
    std::vector<std::string> route_numbered(const std::vector<std::string> &commands, int first_number,
                                            SequenceContext &context);
    std::optional<HeldCommands> held_;
    // What the reply of the line in progress names, for reply_to; touched only inside `handle`.
    std::vector<std::string> reply_paths_;
    bool reply_has_help_ = false;
    void name_paths(const std::vector<std::string> &paths);
};

inline constexpr const char *NOTHING_TO_CONFIRM = "Tiada tindakan yang menunggu pengesahan.";
inline constexpr const char *CONFIRM_TAIL = "Taip \u2018sahkan\u2019 untuk teruskan atau \u2018batal\u2019.";

} // namespace orva
