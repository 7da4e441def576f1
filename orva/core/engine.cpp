#include "orva/core/engine.hpp"

#include <array>
#include <exception>
#include <set>

#include "orva/core/arithmetic.hpp"
#include "orva/core/error_text.hpp"
#include "orva/core/social.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

constexpr std::array WAKE_WORDS{"hey orva",   "hei orva",   "hai orva",   "orva",
                                "hey jarvis", "hei jarvis", "hai jarvis", "jarvis"};

constexpr std::size_t SHELL_PREVIEW_CHARS = 1200;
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

// Maximal runs of ASCII letters; everything else separates them.
std::vector<std::string_view> ascii_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    while (i < text.size()) {
        while (i < text.size() && !is_letter(text[i]))
            ++i;
        const auto start = i;
        while (i < text.size() && is_letter(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A text setting; the default when it is missing or not text.
std::string text_setting(const Settings &settings, const char *key, std::string_view fallback) {
    const auto it = settings.find(key);
    return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

} // namespace

ORVACore::ORVACore(std::filesystem::path project_root, std::optional<std::filesystem::path> data_root_in,
                   ServiceAddresses addresses, const platform::Clock &clock_in)
    : clock(clock_in), root(std::move(project_root)), data_root(data_root_in.value_or(root)),
      settings(load_settings(root, data_root)), db(data_root / "database" / "orva.db", clock),
      actions(std::move(addresses.actions)), knowledge(std::move(addresses.knowledge), clock),
      google(text_setting(settings, "google_ai_model", GoogleAIClient::DEFAULT_MODEL),
             std::move(addresses.gemini_endpoint)),
      ollama(text_setting(settings, "ollama_url", OllamaClient::DEFAULT_URL),
             text_setting(settings, "ollama_model", OllamaClient::DEFAULT_MODEL)) {}

std::string ORVACore::handle(std::string_view raw_text) {
    return reply_to(raw_text).text;
}

Reply ORVACore::reply_to(std::string_view raw_text) {
    const std::lock_guard serialised(handle_lock_);
    reply_paths_.clear();
    reply_has_help_ = false;
    // Invalid bytes become U+FFFD so that every layer below sees valid UTF-8.
    const auto decoded = text::decode_lossy(raw_text);
    const std::string line(text::trim(decoded));
    if (line.empty())
        return {};
    db.add_message("user", line);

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
    if (command.empty())
        reply = AWAITING_COMMAND;
    else if (pending)
        reply = _handle_confirmation(folded);
    else if (CONFIRMATION_WORDS.contains(folded))
        // A confirmation with nothing waiting (one shown before a restart died with it) must
        // not reach a model, which could claim the action was done.
        reply = NOTHING_TO_CONFIRM;
    else
        reply = _route_commands(command);
    db.add_message("assistant", reply);
    return {reply, std::move(reply_paths_), !reply_has_help_};
}

void ORVACore::name_paths(const std::vector<std::string> &paths) {
    reply_paths_.insert(reply_paths_.end(), paths.begin(), paths.end());
}

std::string ORVACore::_run(std::string_view name, std::string_view risk,
                           const std::function<ActionResult()> &callback) {
    ActionResult result;
    try {
        result = callback();
    } catch (...) {
        result = ActionResult::fail("Tindakan gagal dengan selamat: " + error_text(std::current_exception()));
    }
    db.add_audit(name, risk, result.success, std::string_view(result.message));
    name_paths(result.paths);
    return result.message;
}

std::string ORVACore::_confirm(std::string description, std::string name, std::function<ActionResult()> callback) {
    std::string reply = "PENGESAHAN DIPERLUKAN\n" + description + "\n" + CONFIRM_TAIL;
    pending = PendingAction{std::move(description), std::move(callback), std::move(name)};
    return reply;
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
    const auto tokens = ascii_words(folded);
    auto any_in = [&](const auto &words) {
        for (auto token : tokens)
            if (words.contains(text::fold(token)))
                return true;
        return false;
    };

    if (any_in(NO)) {
        const auto action = std::move(*pending);
        pending.reset();
        db.add_audit(action.audit_action, "critical", false, std::string_view("Dibatalkan pengguna"));
        std::string reply = "Baik, tindakan dibatalkan. Tiada perubahan dibuat.";
        if (held_) {
            reply += "\n" + std::to_string(held_->commands.size()) + " arahan seterusnya turut dibatalkan.";
            held_.reset();
        }
        return reply;
    }
    if (any_in(YES)) {
        const auto action = std::move(*pending);
        pending.reset();
        auto held = std::move(held_);
        held_.reset();
        const auto result = action.callback();
        db.add_audit(action.audit_action, "critical", result.success, std::string_view(result.message));
        name_paths(result.paths);
        std::string reply = result.message;
        if (held) {
            for (const auto &line : route_numbered(held->commands, held->next_number, held->context))
                reply += "\n" + line;
        }
        return reply;
    }
    return "Menunggu pengesahan: " + pending->description + "\n" + CONFIRM_TAIL;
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

} // namespace orva
