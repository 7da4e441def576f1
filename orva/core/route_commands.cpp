/*
 * Turns one typed line into actions and a reply text. The line is split into commands, and each is
 * handed to the router in folded and typed form. The decision then leads to a ready reply, an
 * action run at once, or an action passed on for confirmation. Commands of one line share a
 * SequenceContext, which carries a named browser forward. A waiting confirmation ends the walk
 * over the line, and the commands after it are held together with that context.
 */
#include "orva/core/engine.hpp"

#include "orva/core/routing/route_table.hpp"
#include "orva/core/routing/social.hpp"
#include "orva/text/path.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

// The browser an earlier command of the line named, if any.
std::optional<std::string> context_browser(const SequenceContext &context) {
    if (auto it = context.find("browser"); it != context.end())
        return it->second;
    return std::nullopt;
}

} // namespace

// Row 10's three ways to open a target: a web site, an existing path, or an application.
std::string ORVACore::open_target(const std::string &target, std::string_view typed) {
    // This one route has three audit names in its row: index 0 for a website, 1 for a path and 2
    // for an application, so the audit name tells which way was taken.
    const auto &row = route_row(Route::Open);
    const auto tier = *row.tier;
    const auto website_name = row.audit_name(0), path_name = row.audit_name(1), app_name = row.audit_name(2);
    const auto decided = router_.open_target(target);
    switch (decided.kind) {
    // Refused under the application's audit name, and the reply points to the shutdown, restart
    // and lock commands, which do ask for confirmation.
    case OpenTarget::Kind::power_program:
        return refuse(app_name, tier,
                      "ORVA tidak membuka program kuasa secara terus. Gunakan \u2018shutdown\u2019, "
                      "\u2018restart\u2019 atau \u2018kunci komputer\u2019 supaya pengesahan diminta.");
    case OpenTarget::Kind::website:
        return _run(website_name, tier, [this, &target] { return actions_.open_website(target); });
    case OpenTarget::Kind::path:
        return _run(path_name, tier, [this, &decided] { return actions_.open_path(decided.path); });
    case OpenTarget::Kind::app:
        break;
    }
    // A program that is not installed may still be one the planner can install or find; the
    // failed opening stays audited either way.
    bool opened = false;
    // The action writes opened through a reference, and it is read as soon as _run returns, so the
    // action has to run within that call. If it is not called at all, opened stays false and the
    // planner is tried too.
    auto reply = _run(app_name, tier, [this, &target, &opened] {
        auto result = actions_.open_app(target);
        opened = result.success;
        return result;
    });
    if (!opened)
        if (auto plan = _plan_windows_action(typed, Planning::always))
            return *plan;
    // Reached when the application opened, or when it did not and the planner offered no plan; the
    // reply of the attempt itself then stands.
    return reply;
}

std::string ORVACore::_route_commands(std::string_view command_text) {
    const auto commands = Router::split_commands(command_text);
    // Only separators were typed (",,"): nothing to route, so ask for a command as for an empty line.
    if (commands.empty())
        return AWAITING_COMMAND;
    // A single command gets no "1. " prefix, and its context ends with it because nothing follows
    // that could use it.
    if (commands.size() == 1) {
        SequenceContext context;
        return _route(text::fold(commands.front()), commands.front(), &context);
    }
    // One context serves the whole line, so a browser named in command 1 is still known to a video
    // request in command 2.
    SequenceContext context;
    std::string reply;
    for (const auto &line : route_numbered(commands, 1, context)) {
        if (!reply.empty())
            reply += '\n';
        reply += line;
    }
    return reply;
}

// Numbering starts at first_number so that held commands can go on counting where the line paused.
// With four commands from 1 and a confirmation raised by the second, the result is "1. ...", "2.
// ..." and a note that 2 more are waiting; commands 3 and 4 are held with next number 3.
std::vector<std::string> ORVACore::route_numbered(const std::vector<std::string> &commands, int first_number,
                                                  SequenceContext &context) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // Checked before each command starts, so a stop drops the commands not yet begun; they are
        // not held for later.
        if (line_stopped()) {
            lines.push_back("Arahan selebihnya tidak dijalankan: dihentikan oleh pengguna.");
            break;
        }
        const int number = first_number + static_cast<int>(i);
        lines.push_back(std::to_string(number) + ". " + _route(text::fold(commands[i]), commands[i], &context));
        // Has to come after _route, since it is the routed command that may have raised the
        // confirmation. Going on here would run later commands before the user has agreed to this
        // one.
        if (!confirmations_.waiting())
            continue;
        const auto remaining = commands.size() - i - 1;
        if (remaining > 0) {
            // The rest waits with the pending action and runs after a YES.
            confirmations_.hold(HeldCommands{
                {commands.begin() + static_cast<std::ptrdiff_t>(i) + 1, commands.end()}, number + 1, context});
            lines.push_back(std::to_string(remaining) +
                            " arahan seterusnya ditangguhkan sehingga tindakan ini disahkan.");
        }
        break;
    }
    return lines;
}

// test is the folded text and typed the user's own spelling; the router gets both. A null
// context_in is allowed: the command then uses a local context that is lost on return.
std::string ORVACore::_route(std::string_view test, std::string_view typed, SequenceContext *context_in) {
    SequenceContext local;
    SequenceContext &context = context_in ? *context_in : local;
    auto d = router_.decide(test, typed);
    // The routes answered here return before the table row is looked up, so the tier below is
    // dereferenced only for the remaining routes.
    switch (d.route) {
    case Route::Empty:
        return "Ya, saya mendengar. Apa yang boleh saya bantu?";
    case Route::Greeting:
    case Route::Social:
        return d.reply;
    case Route::Help:
        line_.help = true;
        return help_text();
    case Route::Undo:
        return undo_last();
    case Route::UndoHistory:
        return undo_history();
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
    // For actions done within this call. Their lambdas may capture d and other locals by
    // reference, which would dangle if _run kept the action.
    const auto run = [this, &row](const std::function<ActionResult()> &action) {
        return _run(row.audit_name(), *row.tier, action);
    };
    // Hands the action over instead of calling it here. It may run after _route has returned, so
    // every lambda given to confirm captures its values by copy.
    const auto confirm = [this, &row](std::initializer_list<std::string_view> values,
                                      std::function<ActionResult()> action) {
        return _confirm(row.confirmation(values), std::string(row.audit_name()), std::move(action));
    };
    switch (d.route) {
    case Route::AccessStatus:
        return run([this] { return actions_.access_status(); });
    case Route::PowerShell:
        return _confirm_shell(
            "PowerShell", d.first, [this, script = d.first] { return actions_.run_powershell(script); },
            row.confirmation({}));
    case Route::Cmd:
        return _confirm_shell(
            "CMD", d.first, [this, command = d.first] { return actions_.run_cmd(command); }, row.confirmation({}));
    case Route::OpenInBrowser:
        // Stored before the browser is opened, so later commands of the line use this choice even
        // if the opening fails.
        context["browser"] = d.second;
        return run([&] { return actions_.open_in_browser(d.first, d.second); });
    case Route::PlayVideo:
        return run([&] { return actions_.youtube_play(d.first, context_browser(context)); });
    case Route::VideoSearch:
        return run([&] { return actions_.youtube_search(d.first, context_browser(context)); });
    case Route::Open:
        return open_target(d.first, typed);
    case Route::CloseApp:
        return confirm({d.first}, [this, name = d.first] { return actions_.close_app(name); });
    case Route::SystemStatus:
        return run([this] { return actions_.system_status(); });
    case Route::Screenshot:
        return run([this] { return actions_.screenshot(); });
    case Route::WebSearch:
        return run([&] { return actions_.web_search(d.first); });
    case Route::FileSearch:
        return run([&] { return actions_.search_files(d.first); });
    case Route::CreateFolder:
        // The path is resolved while the lambda is being built, before _run is entered.
        return run([this, path = actions_.resolve_user_path(d.first)] { return actions_.create_folder(path); });
    case Route::CreateFile:
        return run([this, path = actions_.resolve_user_path(d.first)] { return actions_.create_file(path); });
    case Route::Copy: {
        const auto source = actions_.resolve_user_path(d.first);
        const auto destination = actions_.resolve_user_path(d.second);
        return run([&] { return actions_.copy_path(source, destination); });
    }
    // Both paths are resolved before the question is asked, so the confirmation shows the same
    // paths that the later move uses.
    case Route::Move: {
        const auto source = actions_.resolve_user_path(d.first);
        const auto destination = actions_.resolve_user_path(d.second);
        return confirm({text::utf8(source), text::utf8(destination)},
                       [this, source, destination] { return actions_.move_path(source, destination); });
    }
    case Route::Rename: {
        const auto source = actions_.resolve_user_path(d.first);
        return confirm({text::utf8(source.filename()), d.second},
                       [this, source, new_name = d.second] { return actions_.rename_path(source, new_name); });
    }
    // Validation comes before the question: a path that may not be deleted is refused with its
    // reason and never reaches a confirmation. Only a path that passes is added to line_.paths.
    case Route::Recycle: {
        const auto path = actions_.resolve_user_path(d.first);
        if (auto [allowed, reason] = actions_.validate_deletion(path); !allowed)
            return refuse(row.audit_name(), *row.tier, std::move(reason));
        line_.paths.push_back(text::utf8(path));
        return confirm({actions_.deletion_summary(path), text::utf8(path)},
                       [this, path] { return actions_.recycle(path); });
    }
    case Route::CancelShutdown:
        return run([this] { return actions_.cancel_shutdown(); });
    case Route::Shutdown:
        return confirm({delay_text(d.minutes)}, [this, minutes = d.minutes] { return actions_.shutdown(minutes); });
    case Route::Restart:
        return confirm({delay_text(d.minutes)}, [this, minutes = d.minutes] { return actions_.restart(minutes); });
    case Route::Lock:
        return confirm({}, [this] { return actions_.lock_pc(); });
    case Route::Mute:
        return run([this] { return actions_.volume(VolumeChange::Mute); });
    case Route::VolumeUp:
        return run([this] { return actions_.volume(VolumeChange::Up); });
    case Route::VolumeDown:
        return run([this] { return actions_.volume(VolumeChange::Down); });
    default: // the rows without an action were answered above
        break;
    }
    // A route that neither switch handles ends here and is answered as a question.
    return _answer_question(typed);
}

} // namespace orva
