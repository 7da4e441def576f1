#include "orva/core/engine.hpp"

#include <array>
#include <exception>
#include <set>

#include "orva/core/answering/arithmetic.hpp"
#include "orva/core/error_text.hpp"
#include "orva/core/routing/social.hpp"
#include "orva/net/stop_scope.hpp"
#include "orva/platform/process.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

constexpr std::array WAKE_WORDS{"hey orva",   "hei orva",   "hai orva",   "orva",
                                "hey jarvis", "hei jarvis", "hai jarvis", "jarvis"};

constexpr std::size_t SHELL_PREVIEW_CHARS = 1200;

// A stopped line: after the part of the answer already shown, or alone when none was.
constexpr std::string_view STOPPED_MARK = " (dihentikan)";
constexpr std::string_view STOPPED_ANSWER = "Jawapan dihentikan oleh pengguna.";
// An action whose child the stop ended; the audit row keeps these words.
constexpr std::string_view STOPPED_ACTION = "Tindakan dihentikan oleh pengguna.";
constexpr std::size_t PLAN_DESCRIPTION_CHARS = 160;

// Lines that only answer a confirmation.
const std::set<std::string, std::less<>> CONFIRMATION_WORDS{"sahkan", "confirm", "teruskan", "batal", "cancel"};

// A model's description as one line: breaks and other control characters become spaces, so it
// cannot draw a false script above the real one.
std::string one_line(std::string_view description) {
    std::string line;
    for (char c : description)
        line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? ' ' : c;
    // C1 controls (U+0080..U+009F) and the line and paragraph separators break lines too.
    for (std::string_view breaker : {"\u0085", "\u2028", "\u2029"})
        for (auto at = line.find(breaker); at != std::string::npos; at = line.find(breaker, at))
            line.replace(at, breaker.size(), " ");
    if (text::length(line) > PLAN_DESCRIPTION_CHARS)
        line = std::string(text::trim(text::prefix(line, PLAN_DESCRIPTION_CHARS - 1))) + "\u2026";
    return line;
}

AnswerSettings answer_settings(const Settings &settings) {
    return {settings.default_country.value_or(""), settings.full_access_mode && settings.ai_windows_planner};
}

} // namespace

ORVACore::ORVACore(std::filesystem::path project_root, std::optional<std::filesystem::path> data_root_in,
                   ServiceAddresses addresses, const platform::Clock &clock_in)
    : ORVACore(project_root, data_root_in.value_or(project_root),
               load_settings(project_root, data_root_in.value_or(project_root)), std::move(addresses), clock_in) {}

ORVACore::ORVACore(std::filesystem::path project_root, std::filesystem::path data_root_in, Settings settings_in,
                   ServiceAddresses addresses, const platform::Clock &clock_in)
    : clock_(clock_in), root_(std::move(project_root)), data_root_(std::move(data_root_in)),
      settings_(std::move(settings_in)), db_(data_root_ / "database" / "orva.db", clock_),
      actions_(std::move(addresses.actions)), knowledge_(std::move(addresses.knowledge), clock_),
      google_(settings_.google_ai_model, std::move(addresses.gemini_endpoint)),
      ollama_(settings_.ollama_url, settings_.ollama_model), router_(actions_), undo_(actions_),
      answers_({db_, knowledge_, google_, ollama_, clock_}, answer_settings(settings_), limits_) {}

Reply ORVACore::handle(std::string_view raw_text) {
    const std::lock_guard serialised(handle_lock_);
    line_ = {};
    // Invalid bytes become U+FFFD so that every layer below sees valid UTF-8.
    const auto decoded = text::decode_lossy(raw_text);
    const std::string line(text::trim(decoded));
    if (line.empty())
        return {};
    const auto stop_signal = begin_line();
    // However the line ends, a later stop no longer reaches it.
    const struct LineEnd {
        ORVACore &core;
        ~LineEnd() { core.end_line(); }
    } line_end{*this};
    // Lookups deep in the answer cascade honour the stop without being handed it.
    const net::StopScope stoppable(stop_signal.get());
    notify({EngineEvent::Kind::started});
    db_.add_message("user", line);

    std::string command(text::trim_chars(line, " .!?"));
    auto folded = text::fold(command);
    for (std::string_view wake : WAKE_WORDS) {
        if (!folded.starts_with(wake))
            continue;
        command = std::string(text::trim_left_chars(text::substr(command, wake.size()), " ,:-"));
        folded = text::fold(command);
        break;
    }

    std::string reply;
    try {
        if (command.empty())
            reply = AWAITING_COMMAND;
        else if (confirmations_.waiting())
            reply = _handle_confirmation(folded);
        else if (CONFIRMATION_WORDS.contains(folded)) {
            // A confirmation with nothing waiting (one shown before a restart died with it) must
            // not reach a model, which could claim the action was done.
            reply = NOTHING_TO_CONFIRM;
            line_.refused = true;
        } else
            reply = _route_commands(command);
    } catch (const Stopped &) {
        // What the user already read stays, marked as cut short by them.
        const auto shown = text::trim(line_.shown);
        reply = shown.empty() ? std::string(STOPPED_ANSWER) : std::string(shown) + std::string(STOPPED_MARK);
    }
    db_.add_message("assistant", reply);
    notify({EngineEvent::Kind::finished});
    return {reply, line_kind(), std::move(line_.source), line_.provider, std::move(line_.paths), !line_.help};
}

ReplyKind ORVACore::line_kind() const {
    if (confirmations_.waiting())
        return ReplyKind::confirmation;
    if (line_.failed)
        return ReplyKind::error;
    if (line_.refused)
        return ReplyKind::refusal;
    if (line_.acted)
        return ReplyKind::action;
    return ReplyKind::answer;
}

std::shared_ptr<const StopSignal> ORVACore::begin_line() {
    const std::lock_guard guard(stop_lock_);
    line_stop_ = std::make_shared<StopSignal>();
    return line_stop_;
}

void ORVACore::end_line() {
    const std::lock_guard guard(stop_lock_);
    line_stop_.reset();
}

bool ORVACore::line_stopped() {
    const std::lock_guard guard(stop_lock_);
    return line_stop_ && line_stop_->requested();
}

void ORVACore::stop() {
    const std::lock_guard guard(stop_lock_);
    if (!line_stop_)
        return;
    line_stop_->request();
    // The line may be waiting on a command's child: its whole tree ends now, not at its limit.
    platform::end_running_children();
}

void ORVACore::subscribe(EngineListener listener) {
    const std::lock_guard guard(listeners_lock_);
    listeners_.push_back(std::move(listener));
}

void ORVACore::notify(const EngineEvent &event) {
    const std::lock_guard guard(listeners_lock_);
    for (const auto &listener : listeners_)
        listener(event);
}

std::string ORVACore::ai_provider() {
    return std::string(provider_key(answers_.provider()));
}

std::string ORVACore::warm_ai() {
    return std::string(provider_key(answers_.warm()));
}

std::string ORVACore::_run(std::string_view name, RiskTier risk, const std::function<ActionResult()> &callback) {
    const auto result = run_action(callback);
    record(name, risk, result);
    return result.message;
}

ActionResult ORVACore::run_action(const std::function<ActionResult()> &callback) {
    ActionResult result;
    try {
        result = callback();
    } catch (...) {
        result = ActionResult::fail("Tindakan gagal dengan selamat: " + error_text(std::current_exception()));
    }
    return marked_if_stopped(std::move(result));
}

ActionResult ORVACore::marked_if_stopped(ActionResult result) {
    // Killed children fail in their own words (a signal's exit code); the audit says who ended them.
    if (line_stopped())
        return ActionResult::fail(std::string(STOPPED_ACTION));
    return result;
}

void ORVACore::record(std::string_view name, RiskTier risk, const ActionResult &result) {
    // A file action is journalled with its audit row, so that it can be taken back.
    if (auto journal = undo_.record(result))
        db_.add_journalled_audit(name, risk_key(risk), result.message, *journal);
    else
        db_.add_audit(name, risk_key(risk), result.success, std::string_view(result.message));
    note(result);
}

void ORVACore::note(const ActionResult &result) {
    (result.success ? line_.acted : line_.failed) = true;
    line_.paths.insert(line_.paths.end(), result.paths.begin(), result.paths.end());
}

std::string ORVACore::refuse(std::string_view name, RiskTier risk, std::string reason) {
    db_.add_audit(name, risk_key(risk), false, std::string_view(reason));
    line_.refused = true;
    return reason;
}

std::string ORVACore::_confirm(std::string description, std::string name, std::function<ActionResult()> callback,
                               PendingAction::Audit audit) {
    return confirmations_.ask(std::move(description), std::move(name), std::move(callback), audit);
}

std::string ORVACore::_confirm_shell(std::string_view engine, std::string_view command,
                                     std::function<ActionResult()> callback, std::optional<std::string> description,
                                     ShellPreview shown) {
    std::string preview(command);
    if (shown == ShellPreview::cut && text::length(command) > SHELL_PREVIEW_CHARS)
        preview = std::string(text::prefix(command, SHELL_PREVIEW_CHARS)) + "\n...";
    const std::string label = description && !description->empty()
                                  ? (shown == ShellPreview::whole ? one_line(*description) : *description)
                                  : "Jalankan arahan " + std::string(engine) + " ini?";
    return _confirm(label + "\n\n" + std::string(engine) + ":\n" + preview, "run_" + text::fold(engine),
                    std::move(callback));
}

std::string ORVACore::_handle_confirmation(std::string_view folded) {
    switch (Confirmations::read(folded)) {
    case Confirmations::Answer::no: {
        const auto taken = confirmations_.take();
        // The details are the refusal's fixed words; what was refused is kept beside them.
        db_.add_audit_about(taken.action.audit_action, risk_key(RiskTier::critical), false, "Dibatalkan pengguna",
                            taken.action.description);
        line_.acted = true;
        std::string reply = "Baik, tindakan dibatalkan. Tiada perubahan dibuat.";
        if (taken.held)
            reply += "\n" + std::to_string(taken.held->commands.size()) + " arahan seterusnya turut dibatalkan.";
        return reply;
    }
    case Confirmations::Answer::yes: {
        auto taken = confirmations_.take();
        const auto result = marked_if_stopped(taken.action.callback());
        if (taken.action.audit == PendingAction::Audit::by_action)
            note(result);
        else
            record(taken.action.audit_action, RiskTier::critical, result);
        std::string reply = result.message;
        if (taken.held) {
            for (const auto &line : route_numbered(taken.held->commands, taken.held->next_number, taken.held->context))
                reply += "\n" + line;
        }
        return reply;
    }
    case Confirmations::Answer::unclear:
        break;
    }
    return confirmations_.reminder();
}

std::string ORVACore::_answer_question(std::string_view question) {
    std::shared_ptr<const StopSignal> stop;
    {
        const std::lock_guard guard(stop_lock_);
        stop = line_stop_;
    }
    AnswerSource writing = AnswerSource::cloud;
    const auto asking = [this, &stop, &writing](AnswerSource source) {
        // Every step asks a service next: a stopped line goes no further.
        if (stop)
            stop->check();
        writing = source;
        notify({EngineEvent::Kind::asking, source});
    };
    const auto pieces = [this, &writing](std::string_view piece) {
        line_.shown += piece;
        notify({EngineEvent::Kind::partial, writing, std::string(piece)});
    };
    auto answer = answers_.answer(question, asking, pieces, stop.get());
    // A step that gave up because of the stop may have read as a failure of its service.
    if (stop)
        stop->check();
    line_.failed = line_.failed || answer.failed;
    if (answer.source)
        line_.source = std::move(answer.source);
    if (answer.provider != Provider::none)
        line_.provider = answer.provider;
    return std::move(answer.text);
}

// The model only proposes a script; nothing runs before the user types the confirmation.
std::optional<std::string> ORVACore::_plan_windows_action(std::string_view typed, Planning when) {
    auto plan = answers_.plan(typed, when);
    if (!plan)
        return std::nullopt;
    line_.provider = Provider::google;
    return _confirm_shell(
        "PowerShell", plan->script, [this, script = plan->script] { return actions_.run_powershell(script); },
        std::move(plan->description), ShellPreview::whole);
}

std::optional<std::string> ORVACore::_greeting_reply(std::string_view test_text) {
    return greeting_reply(test_text);
}
std::optional<std::string> ORVACore::_conversation_reply(std::string_view text) {
    return conversation_reply(text);
}
std::string ORVACore::help_text() {
    return orva::help_text();
}
std::optional<std::string> ORVACore::_solve_arithmetic(std::string_view question) {
    return solve_arithmetic(question);
}
std::vector<std::string> ORVACore::_split_commands(std::string_view command_text) {
    return Router::split_commands(command_text);
}
bool ORVACore::_looks_like_action_request(std::string_view text) {
    return AnswerCascade::looks_like_action_request(text);
}
std::string ORVACore::_add_default_context(std::string_view question) const {
    return answers_.add_default_context(question);
}

} // namespace orva
