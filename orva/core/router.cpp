/*
 * Splits a typed line into commands and carries each one out. decide_route picks the table row
 * without side effects; _route then replies directly, runs the row's action through _run, or hands
 * it to _confirm. A line with several commands goes through route_numbered, which shares one
 * SequenceContext among them and stops as soon as a confirmation is pending. The remaining
 * commands are kept in held_ with their next number and the context. Text that no row takes goes
 * to the planner first and then to the question answerer.
 */
#include "orva/core/engine.hpp"

#include "orva/actions/app_tables.hpp"
#include "orva/core/route_table.hpp"
#include "orva/core/social.hpp"
#include "orva/platform/folders.hpp"
#include "orva/text/path.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using text::Regex;
using text::RegexFlags;

// These connectors split a line whatever follows them. "dan kemudian" is listed as a whole so that
// the match starts at "dan"; with "kemudian" alone, "buka chrome dan kemudian cari lagu" would
// leave "buka chrome dan" as its first command.
const Regex &strong_connector() {
    static const Regex re(R"(\s+(?:kemudian|selepas itu|lepas itu|seterusnya|dan kemudian|then|after that)\s+)",
                          RegexFlags::CaseInsensitive);
    return re;
}

// A plain "dan" may also join two names, so it splits only before a known verb: "buka chrome dan
// cari lagu" becomes two commands, while "salin a dan b ke c" stays one. The lookahead keeps the
// verb in the next piece, and the closing \b demands a whole word. A new action verb has to be
// added here before "dan" can introduce it.
const Regex &dan_before_verb() {
    static const Regex re(R"(\s+dan\s+(?=(?:buka|open|lancarkan|cari|search|main|mainkan|putar|pasang|play|tutup|)"
                          R"(close|ambil|padam|delete|salin|copy|pindah|move|tukar nama|rename|buat|cipta|create|)"
                          R"(naikkan|turunkan|mute|shutdown|restart)\b))",
                          RegexFlags::CaseInsensitive);
    return re;
}

// The browser an earlier command of the line named, if any.
std::optional<std::string> context_browser(const SequenceContext &context) {
    if (auto it = context.find("browser"); it != context.end())
        return it->second;
    return std::nullopt;
}

// Row 10's three ways to open a target: a web site, an existing path, or an application.
std::string open_target(ORVACore &core, const std::string &target, std::string_view typed) {
    // Anchored only at the start, so text may follow the domain. It needs a dot and at least two
    // letters: "kalkulator" fails, but "nota.txt" matches, which is why the path test below has to
    // come first.
    static const Regex domain(R"(^[\w-]+\.[a-z]{2,})", RegexFlags::CaseInsensitive);
    const auto &row = route_row(Route::Open);
    const auto tier = row.tier;
    const auto website_name = row.audit_name(0), path_name = row.audit_name(1), app_name = row.audit_name(2);
    // Tested before any way of opening. The refusal is a failed ActionResult passed through _run,
    // so it takes the same route as the result of a real attempt.
    if (names_power_program(target))
        return core._run(app_name, tier, [] {
            return ActionResult::fail("ORVA tidak membuka program kuasa secara terus. Gunakan \u2018shutdown\u2019, "
                                      "\u2018restart\u2019 atau \u2018kunci komputer\u2019 supaya pengesahan diminta.");
        });
    // Shared by two tests with the path check between them: known aliases and explicit http(s)
    // targets go straight to the website, while a name that only looks like a domain has to wait.
    auto website = [&] {
        return core._run(website_name, tier, [&core, target] { return core.actions.open_website(target); });
    };
    if (site_alias(text::fold(target)) || target.starts_with("http://") || target.starts_with("https://"))
        return website();
    // A file or folder that exists wins over a name that merely looks like a domain ("nota.txt").
    const auto path = core.actions.resolve_user_path(target);
    if (platform::exists(path))
        return core._run(path_name, tier, [&core, path] { return core.actions.open_path(path); });
    if (domain.match_start(target))
        return website();
    // A program that is not installed may still be one the planner can install or find; the
    // failed opening stays audited either way.
    bool opened = false;
    // The action sets opened through a reference and the test below reads it, so _run must have
    // called the action by the time it returns.
    auto reply = core._run(app_name, tier, [&core, &target, &opened] {
        auto result = core.actions.open_app(target);
        opened = result.success;
        return result;
    });
    if (!opened)
        if (auto plan = core._plan_windows_action(typed, true))
            return *plan;
    // Returned when the application opened or the planner gave no plan; otherwise the plan has
    // already replaced this reply.
    return reply;
}

} // namespace

// Tries the strong connectors first and "dan" only when they split nothing. In "buka a kemudian
// cari b dan buka c" the line is cut at "kemudian" alone, and "cari b dan buka c" remains one
// command.
std::vector<std::string> ORVACore::_split_commands(std::string_view command_text) {
    auto pieces = strong_connector().split(command_text);
    if (pieces.size() == 1)
        pieces = dan_before_verb().split(command_text);
    std::vector<std::string> commands;
    for (auto piece : pieces) {
        // Removes the spaces and commas left around a cut, so "buka chrome, kemudian cari lagu"
        // gives "buka chrome". Pieces with nothing left are dropped, and the result can therefore
        // be empty.
        auto trimmed = text::trim_chars(piece, " ,");
        if (!trimmed.empty())
            commands.emplace_back(trimmed);
    }
    return commands;
}

std::string ORVACore::_route_commands(std::string_view command_text) {
    const auto commands = _split_commands(command_text);
    // Only separators were typed (",,"): nothing to route, so ask for a command as for an empty line.
    if (commands.empty())
        return AWAITING_COMMAND;
    // One command is answered without a number, and its context is not needed afterwards.
    if (commands.size() == 1) {
        SequenceContext context;
        return _route(text::fold(commands.front()), commands.front(), &context);
    }
    SequenceContext context;
    std::string reply;
    // Lines are joined with a newline between them and none at the end.
    for (const auto &line : route_numbered(commands, 1, context)) {
        if (!reply.empty())
            reply += '\n';
        reply += line;
    }
    return reply;
}

// Routes the commands in order and returns one numbered line for each that was routed, plus a note
// if some had to wait. first_number lets a held remainder continue the count instead of starting
// again at 1.
std::vector<std::string> ORVACore::route_numbered(const std::vector<std::string> &commands, int first_number,
                                                  SequenceContext &context) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const int number = first_number + static_cast<int>(i);
        lines.push_back(std::to_string(number) + ". " + _route(text::fold(commands[i]), commands[i], &context));
        // Read after _route because the command just routed may have set pending. The loop must
        // stop then, or later commands would overtake the one awaiting a YES.
        if (!pending)
            continue;
        // With 4 commands and i = 1, 4 - 1 - 1 = 2 are left. They are held from index 2 on, with
        // number + 1 = 3 as the next number. When the last command is the one waiting, nothing is
        // held.
        const auto remaining = commands.size() - i - 1;
        if (remaining > 0) {
            // The rest waits with the pending action and runs after a YES.
            held_ = HeldCommands{
                {commands.begin() + static_cast<std::ptrdiff_t>(i) + 1, commands.end()}, number + 1, context};
            lines.push_back(std::to_string(remaining) +
                            " arahan seterusnya ditangguhkan sehingga tindakan ini disahkan.");
        }
        break;
    }
    return lines;
}

// Without a context_in, a browser named here is forgotten when the call returns.
std::string ORVACore::_route(std::string_view test, std::string_view typed, SequenceContext *context_in) {
    SequenceContext local;
    SequenceContext &context = context_in ? *context_in : local;
    auto d = decide_route(test, typed);
    // Rows without an action are finished in this switch, so the row lookup below serves only
    // those that have one.
    switch (d.route) {
    case Route::Empty:
        return "Ya, saya mendengar. Apa yang boleh saya bantu?";
    case Route::Greeting:
    case Route::Social:
        return d.reply;
    case Route::Help:
        reply_has_help_ = true;
        return help_text();
    case Route::None:
        // A request no row knows may still be an action the planner can script.
        if (auto plan = _plan_windows_action(typed))
            return *plan;
        return _answer_question(typed);
    default:
        break;
    }

    // What each row calls, with which values; its audit name, tier and texts come from the table.
    const auto &row = route_row(d.route);
    // The action is expected to run before _run returns, which is why several lambdas below
    // capture d, the context or local paths by reference.
    const auto run = [this, &row](const std::function<ActionResult()> &action) {
        return _run(row.audit_name(), row.tier, action);
    };
    // _confirm takes ownership of the action, which can outlive this call and its local d. Lambdas
    // passed here therefore copy what they need; a reference capture would dangle.
    const auto confirm = [this, &row](std::initializer_list<std::string_view> values,
                                      std::function<ActionResult()> action) {
        return _confirm(row.confirmation(values), std::string(row.audit_name()), std::move(action));
    };
    switch (d.route) {
    case Route::AccessStatus:
        return run([this] { return actions.access_status(); });
    case Route::PowerShell:
        return _confirm_shell(
            "PowerShell", d.first, [this, script = d.first] { return actions.run_powershell(script); },
            row.confirmation({}));
    case Route::Cmd:
        return _confirm_shell(
            "CMD", d.first, [this, command = d.first] { return actions.run_cmd(command); }, row.confirmation({}));
    case Route::OpenInBrowser:
        // Set ahead of the opening and regardless of its result; the two video routes read it for
        // later commands of the same line.
        context["browser"] = d.second;
        return run([&] { return actions.open_in_browser(d.first, d.second); });
    case Route::PlayVideo:
        return run([&] { return actions.youtube_play(d.first, context_browser(context)); });
    case Route::VideoSearch:
        return run([&] { return actions.youtube_search(d.first, context_browser(context)); });
    case Route::Open:
        return open_target(*this, d.first, typed);
    case Route::CloseApp:
        return confirm({d.first}, [this, name = d.first] { return actions.close_app(name); });
    case Route::SystemStatus:
        return run([this] { return actions.system_status(); });
    case Route::Screenshot:
        return run([this] { return actions.screenshot(); });
    case Route::WebSearch:
        return run([&] { return actions.web_search(d.first); });
    case Route::FileSearch:
        return run([&] { return actions.search_files(d.first); });
    case Route::CreateFolder:
        return run([this, path = actions.resolve_user_path(d.first)] { return actions.create_folder(path); });
    case Route::CreateFile:
        return run([this, path = actions.resolve_user_path(d.first)] { return actions.create_file(path); });
    // No confirmation is asked for a copy, unlike the move below.
    case Route::Copy: {
        const auto source = actions.resolve_user_path(d.first);
        const auto destination = actions.resolve_user_path(d.second);
        return run([&] { return actions.copy_path(source, destination); });
    }
    case Route::Move: {
        const auto source = actions.resolve_user_path(d.first);
        const auto destination = actions.resolve_user_path(d.second);
        return confirm({text::utf8(source), text::utf8(destination)},
                       [this, source, destination] { return actions.move_path(source, destination); });
    }
    // The question shows only the file name of the source, while the action gets its full resolved
    // path. The new name is passed on as typed, without being resolved as a path.
    case Route::Rename: {
        const auto source = actions.resolve_user_path(d.first);
        return confirm({text::utf8(source.filename()), d.second},
                       [this, source, new_name = d.second] { return actions.rename_path(source, new_name); });
    }
    case Route::Recycle: {
        const auto path = actions.resolve_user_path(d.first);
        // A refused deletion does not pass through _run, so its audit entry is written here,
        // marked false and carrying the reason. The user gets the same reason as the reply and no
        // confirmation is opened.
        if (auto [allowed, reason] = actions.validate_deletion(path); !allowed) {
            db.add_audit(row.audit_name(), row.tier, false, std::string_view(reason));
            return reason;
        }
        // Done only for a path that passed validation, and before the question that shows it.
        name_paths({text::utf8(path)});
        return confirm({actions.deletion_summary(path), text::utf8(path)},
                       [this, path] { return actions.recycle(path); });
    }
    case Route::CancelShutdown:
        return run([this] { return actions.cancel_shutdown(); });
    case Route::Shutdown:
        // d.minutes is decimal text, not an integer, so a very long number cannot overflow at this
        // point. The question and the action both take the same digits.
        return confirm({delay_text(d.minutes)}, [this, minutes = d.minutes] { return actions.shutdown(minutes); });
    case Route::Restart:
        return confirm({delay_text(d.minutes)}, [this, minutes = d.minutes] { return actions.restart(minutes); });
    case Route::Lock:
        return confirm({}, [this] { return actions.lock_pc(); });
    case Route::Mute:
        return run([this] { return actions.volume(VolumeChange::Mute); });
    case Route::VolumeUp:
        return run([this] { return actions.volume(VolumeChange::Up); });
    case Route::VolumeDown:
        return run([this] { return actions.volume(VolumeChange::Down); });
    default: // the rows without an action were answered above
        break;
    }
    // Catches a route that has no case in either switch, so the function still returns a reply.
    return _answer_question(typed);
}

} // namespace orva
