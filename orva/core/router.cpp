#include "orva/core/engine.hpp"
#include "orva/text/path.hpp"

#include "orva/actions/app_tables.hpp"
#include "orva/core/route_table.hpp"
#include "orva/core/social.hpp"
#include "orva/platform/folders.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using text::Regex;
using text::RegexFlags;

const Regex &strong_connector() {
    static const Regex re(R"(\s+(?:kemudian|selepas itu|lepas itu|seterusnya|dan kemudian|then|after that)\s+)",
                          RegexFlags::CaseInsensitive);
    return re;
}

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
std::string open_target(ORVACore &core, const std::string &target) {
    static const Regex domain(R"(^[\w-]+\.[a-z]{2,})", RegexFlags::CaseInsensitive);
    if (names_power_program(target))
        return core._run("open_app", "safe", [] {
            return ActionResult::fail("ORVA tidak membuka program kuasa secara terus. Gunakan \u2018shutdown\u2019, "
                                      "\u2018restart\u2019 atau \u2018kunci komputer\u2019 supaya pengesahan diminta.");
        });
    auto website = [&] {
        return core._run("open_website", "safe", [&core, target] { return core.actions.open_website(target); });
    };
    if (site_alias(text::fold(target)) || target.starts_with("http://") || target.starts_with("https://"))
        return website();
    // A file or folder that exists wins over a name that merely looks like a domain ("nota.txt").
    const auto path = core.actions.resolve_user_path(target);
    if (platform::exists(path))
        return core._run("open_path", "safe", [&core, path] { return core.actions.open_path(path); });
    if (domain.match_start(target))
        return website();
    // FIXME: a failed opening should first go to the planner hook (forced) once the core has
    // one; until then, and whenever the hook has no plan, the reply is the opening's failure.
    return core._run("open_app", "safe", [&core, target] { return core.actions.open_app(target); });
}

} // namespace

std::vector<std::string> ORVACore::_split_commands(std::string_view command_text) {
    auto pieces = strong_connector().split(command_text);
    if (pieces.size() == 1)
        pieces = dan_before_verb().split(command_text);
    std::vector<std::string> commands;
    for (auto piece : pieces) {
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
    if (commands.size() == 1) {
        SequenceContext context;
        return _route(text::fold(commands.front()), commands.front(), &context);
    }
    SequenceContext context;
    std::string reply;
    for (const auto &line : route_numbered(commands, 1, context)) {
        if (!reply.empty())
            reply += '\n';
        reply += line;
    }
    return reply;
}

std::vector<std::string> ORVACore::route_numbered(const std::vector<std::string> &commands, int first_number,
                                                  SequenceContext &context) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const int number = first_number + static_cast<int>(i);
        lines.push_back(std::to_string(number) + ". " + _route(text::fold(commands[i]), commands[i], &context));
        if (!pending)
            continue;
        const auto remaining = commands.size() - i - 1;
        if (remaining > 0) {
            // The rest waits with the pending action and runs after a YES.
            held_ = HeldCommands{{commands.begin() + static_cast<std::ptrdiff_t>(i) + 1, commands.end()},
                                 number + 1, context};
            lines.push_back(std::to_string(remaining) +
                            " arahan seterusnya ditangguhkan sehingga tindakan ini disahkan.");
        }
        break;
    }
    return lines;
}

std::string ORVACore::_route(std::string_view test, std::string_view typed, SequenceContext *context_in) {
    SequenceContext local;
    SequenceContext &context = context_in ? *context_in : local;
    auto d = decide_route(test, typed);
    switch (d.route) {
    case Route::Empty:
        return "Ya, saya mendengar. Apa yang boleh saya bantu?";

    // Row 1-2: social replies come before everything else.
    case Route::Greeting:
    case Route::Social:
        return d.reply;

    // Row 3: help.
    case Route::Help:
        return help_text();

    // Row 4: access status.
    case Route::AccessStatus:
        return _run("access_status", "safe", [this] { return actions.access_status(); });

    // Row 5: PowerShell text.
    case Route::PowerShell:
        return _confirm_shell("PowerShell", d.first, [this, script = d.first] { return actions.run_powershell(script); });

    // Row 6: CMD text.
    case Route::Cmd:
        return _confirm_shell("CMD", d.first, [this, command = d.first] { return actions.run_cmd(command); });

    // Row 7: open in a named browser.
    case Route::OpenInBrowser:
        context["browser"] = d.second;
        return _run("open_in_browser", "safe", [&] { return actions.open_in_browser(d.first, d.second); });

    // Row 8: play music or a video.
    case Route::PlayVideo:
        return _run("youtube_play", "safe", [&] { return actions.youtube_play(d.first, context_browser(context)); });

    // Row 9: search the video site.
    case Route::VideoSearch:
        return _run("youtube_search", "safe",
                    [&] { return actions.youtube_search(d.first, context_browser(context)); });

    // Row 10: open a site, a path or an application.
    case Route::Open:
        return open_target(*this, d.first);

    // Row 11: close an application.
    case Route::CloseApp:
        return _confirm("Tutup aplikasi " + d.first + "? Kerja yang belum disimpan mungkin hilang.", "close_app",
                        [this, name = d.first] { return actions.close_app(name); });

    // Row 12: system status.
    case Route::SystemStatus:
        return _run("system_status", "safe", [this] { return actions.system_status(); });

    // Row 13: screenshot.
    case Route::Screenshot:
        return _run("screenshot", "safe", [this] { return actions.screenshot(); });

    // Row 14: web search.
    case Route::WebSearch:
        return _run("web_search", "safe", [&] { return actions.web_search(d.first); });

    // Row 15: file search.
    case Route::FileSearch:
        return _run("search_files", "safe", [&] { return actions.search_files(d.first); });

    // Row 16: create a folder.
    case Route::CreateFolder: {
        const auto path = actions.resolve_user_path(d.first);
        return _run("create_folder", "safe", [this, &path] { return actions.create_folder(path); });
    }

    // Row 17: create a file.
    case Route::CreateFile: {
        const auto path = actions.resolve_user_path(d.first);
        return _run("create_file", "safe", [this, &path] { return actions.create_file(path); });
    }

    // Row 18: copy.
    case Route::Copy: {
        const auto source = actions.resolve_user_path(d.first);
        const auto destination = actions.resolve_user_path(d.second);
        return _run("copy_path", "sensitive", [&] { return actions.copy_path(source, destination); });
    }

    // Row 19: move.
    case Route::Move: {
        const auto source = actions.resolve_user_path(d.first);
        const auto destination = actions.resolve_user_path(d.second);
        return _confirm("Pindahkan " + text::utf8(source) + " ke " + text::utf8(destination) + "?", "move_path",
                        [this, source, destination] { return actions.move_path(source, destination); });
    }

    // Row 20: rename.
    case Route::Rename: {
        const auto source = actions.resolve_user_path(d.first);
        return _confirm("Tukar nama " + text::utf8(source.filename()) + " kepada " + d.second + "?", "rename_path",
                        [this, source, new_name = d.second] { return actions.rename_path(source, new_name); });
    }

    // Row 21: delete to the recycle bin.
    case Route::Recycle: {
        const auto path = actions.resolve_user_path(d.first);
        if (auto [allowed, reason] = actions.validate_deletion(path); !allowed) {
            db.add_audit("recycle", "critical", false, std::string_view(reason));
            return reason;
        }
        return _confirm("Pindahkan " + actions.deletion_summary(path) + " ke Recycle Bin?\nLokasi: " + text::utf8(path),
                        "recycle", [this, path] { return actions.recycle(path); });
    }

    // Row 22: cancel a shutdown.
    case Route::CancelShutdown:
        return _run("cancel_shutdown", "safe", [this] { return actions.cancel_shutdown(); });

    // Row 23: shutdown.
    case Route::Shutdown:
        return _confirm(d.minutes == "0" ? "Shutdown komputer sekarang?" : "Shutdown komputer dalam " + d.minutes + " minit?",
                        "shutdown", [this, minutes = d.minutes] { return actions.shutdown(minutes); });

    // Row 24: restart.
    case Route::Restart:
        return _confirm(d.minutes == "0" ? "Restart komputer sekarang?" : "Restart komputer dalam " + d.minutes + " minit?",
                        "restart", [this, minutes = d.minutes] { return actions.restart(minutes); });

    // Row 25: lock.
    case Route::Lock:
        return _confirm("Kunci komputer sekarang? Anda perlu log masuk semula.", "lock_pc",
                        [this] { return actions.lock_pc(); });

    // Row 26: mute.
    case Route::Mute:
        return _run("volume_mute", "safe", [this] { return actions.volume("mute"); });

    // Row 27: volume up.
    case Route::VolumeUp:
        return _run("volume_up", "safe", [this] { return actions.volume("up"); });

    // Row 28: volume down.
    case Route::VolumeDown:
        return _run("volume_down", "safe", [this] { return actions.volume("down"); });

    case Route::None:
        break;
    }

    // Row 29: the planner hook.

    // Row 30: answer as a question.
    return _answer_question(typed);
}

} // namespace orva
