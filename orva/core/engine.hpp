#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orva/actions/windows_actions.hpp"
#include "orva/core/answering/answer_cascade.hpp"
#include "orva/core/assistant.hpp"
#include "orva/core/confirmations/confirmations.hpp"
#include "orva/core/routing/router.hpp"
#include "orva/core/service_addresses.hpp"
#include "orva/core/settings.hpp"
#include "orva/core/undo/undo.hpp"
#include "orva/database/database.hpp"
#include "orva/google_ai/google_ai_client.hpp"
#include "orva/knowledge/knowledge_retriever.hpp"
#include "orva/ollama/ollama_client.hpp"
#include "orva/platform/clock.hpp"
#include "orva/values/streaming.hpp"

namespace orva {

// The assistant's engine: turns one line of user text into one reply. It owns the store, the
// actions and the service clients, and three parts that each keep their own state: the router,
// the confirmations and the answer cascade.
//
// Threads. The front ends call into the engine from more than one thread, under this contract:
// - `handle` takes one line at a time. The window sends a line only when the one before has been
//   answered, and the engine serialises the calls itself as well, so the confirmations and the
//   routing context never see two lines at once.
// - The store may be used from any thread: it has its own lock and opens a connection per
//   operation (the audit dialog reads it on the window thread while a line runs).
// - The actions keep no state that their status calls change: `system_status` may run on the
//   window thread's telemetry timer while a line runs on a worker.
// - `ai_provider` may be called from any thread: the cascade keeps the cloud's last error under
//   its own lock.
// - Listeners are called on the thread that runs the line.
class ORVACore : public Assistant {
  public:
    // `addresses` says where the parts reach outside services (tests and the ORVA_*_URL
    // variables point them at local servers). Construction touches no network.
    // `clock` is the time every part of the engine reads (the store's stamps, the knowledge
    // caches' expiry, the date the models are told); tests pass one they control. It must
    // outlive the engine.
    explicit ORVACore(std::filesystem::path project_root, std::optional<std::filesystem::path> data_root = std::nullopt,
                      ServiceAddresses addresses = {}, const platform::Clock &clock = platform::system_clock());
    // The same over settings already loaded; this one reads no settings file.
    ORVACore(std::filesystem::path project_root, std::filesystem::path data_root, Settings settings,
             ServiceAddresses addresses = {}, const platform::Clock &clock = platform::system_clock());
    ORVACore(const ORVACore &) = delete;
    ORVACore &operator=(const ORVACore &) = delete;

    // The only entry point of a front end: the reply to show and speak (its text possibly empty).
    Reply handle(std::string_view raw_text) override;
    std::vector<MessageRow> recent_messages(int limit) override { return db_.recent_messages(limit); }
    // With each journalled action's standing ("boleh diurungkan", …) filled in.
    std::vector<AuditRow> recent_audit(int limit) override;
    ActionResult system_status() override { return actions_.system_status(); }
    // Which AI serves now: "google", "ollama", "ollama_fallback", "google_error" or "none".
    std::string ai_provider() override;
    // Readies the AI at start-up: "google", "ollama" or "none".
    std::string warm_ai() override;
    void subscribe(EngineListener listener) override;
    // Stops the running line from any thread: its requests are abandoned and the children of
    // its actions ended; `handle` then returns what was shown, marked " (dihentikan)".
    void stop() override;
    bool ai_online() const { return answers_.online(); }
    // The message of the last failed cloud request, or empty.
    std::string last_google_error() const { return answers_.last_cloud_error(); }

    // Run at once and audit; ask for confirmation; ask for confirmation of shell text.
    std::string _run(std::string_view name, RiskTier risk, const std::function<ActionResult()> &callback);
    std::string _confirm(std::string description, std::string name, std::function<ActionResult()> callback,
                         PendingAction::Audit audit = PendingAction::Audit::by_engine);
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
    std::optional<std::string> _plan_windows_action(std::string_view typed, Planning when = Planning::action_words);

    // The engine's parts and services, for tools and tests that look inside.
    const Settings &settings() const { return settings_; }
    AnswerLimits &limits() { return limits_; }
    ORVADatabase &store() { return db_; }
    Confirmations &confirmations() { return confirmations_; }
    WindowsActions &actions() { return actions_; }
    KnowledgeRetriever &knowledge() { return knowledge_; }
    const KnowledgeRetriever &knowledge() const { return knowledge_; }
    const GoogleAIClient &google() const { return google_; }
    const OllamaClient &ollama() const { return ollama_; }

  private:
    // What the line in progress did, for its reply's kind and what the window links.
    struct LineRecord {
        std::vector<std::string> paths;
        bool help = false;
        bool acted = false;
        bool failed = false;
        bool refused = false;
        std::optional<Grounding> source;
        Provider provider = Provider::none;
        // The answer's text as handed to the listeners so far.
        std::string shown;
    };

    // Routes `commands` numbered from `first_number`; holds the rest when one asks to confirm.
    std::vector<std::string> route_numbered(const std::vector<std::string> &commands, int first_number,
                                            SequenceContext &context);
    std::string open_target(const std::string &target, std::string_view typed);
    // "urungkan": asks to take back the newest file action not yet undone, or says why not.
    std::string undo_last();
    // "sejarah tindakan": the newest journal entries with their standing.
    std::string undo_history();
    // The undo confirmed: moves the files back, then audits it and marks the entry undone.
    ActionResult carry_out_undo(const JournalRow &entry);
    // Settles entries that an interrupted undo left "undoing", from what the files show.
    void settle_interrupted();
    // Keeps what an action did for the line's reply, without auditing it.
    void note(const ActionResult &result);
    // Audits what an action did and keeps it for the line's reply.
    void record(std::string_view name, RiskTier risk, const ActionResult &result);
    // Audits a refused action and gives the reason as the reply.
    std::string refuse(std::string_view name, RiskTier risk, std::string reason);
    ReplyKind line_kind() const;
    void notify(const EngineEvent &event);
    // Runs an action's callback, its exceptions turned into a failure; one the user stopped
    // reads as stopped, whatever it returned.
    ActionResult run_action(const std::function<ActionResult()> &callback);
    ActionResult marked_if_stopped(ActionResult result);
    // The signal of the line that starts now; `stop` sets the one of the line that runs.
    std::shared_ptr<const StopSignal> begin_line();
    void end_line();
    bool line_stopped();

    const platform::Clock &clock_;
    std::filesystem::path root_;
    std::filesystem::path data_root_;
    Settings settings_;
    // Set before the first line (tests shorten them); read by every answering step.
    AnswerLimits limits_;
    ORVADatabase db_;
    WindowsActions actions_;
    KnowledgeRetriever knowledge_;
    GoogleAIClient google_;
    OllamaClient ollama_;
    Router router_;
    Undo undo_;
    Confirmations confirmations_;
    AnswerCascade answers_;

    std::mutex handle_lock_;
    LineRecord line_;
    std::mutex stop_lock_;
    std::shared_ptr<StopSignal> line_stop_;
    std::mutex listeners_lock_;
    std::vector<EngineListener> listeners_;
};

} // namespace orva
