#include "orva/core/engine.hpp"

#include <unicode/uchar.h>

#include <climits>

#include "orva/actions/app_tables.hpp"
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

// "tutup komputer" means the machine, not an application called "komputer".
bool names_the_computer(std::string_view name) {
    const auto folded = text::fold(text::trim(name));
    return folded == "komputer" || folded == "pc" || folded == "laptop";
}

// A run of (Unicode) digits as a whole number; 0 when empty, saturating instead of overflowing.
int parse_minutes(std::string_view digits) {
    long long value = 0;
    for (char32_t c : text::to_u32(digits)) {
        const auto digit = u_charDigitValue(static_cast<UChar32>(c));
        if (digit < 0)
            break;
        value = std::min<long long>(value * 10 + digit, INT_MAX);
    }
    return static_cast<int>(value);
}

// Row 10's three ways to open a target: a web site, an existing path, or an application.
std::string open_target(ORVACore &core, const std::string &target) {
    static const Regex domain(R"(^[\w-]+\.[a-z]{2,})", RegexFlags::CaseInsensitive);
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
        return "Ya, sila beri arahan.";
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
    if (test.empty())
        return "Ya, saya mendengar. Apa yang boleh saya bantu?";

    // Row 1-2: social replies come before everything else.
    if (auto reply = _greeting_reply(test))
        return *reply;
    if (auto reply = _conversation_reply(test))
        return *reply;

    // Row 3: help.
    static const Regex help(R"(\b(bantuan|help|apa boleh buat|fungsi)\b)");
    if (help.contains_match(test))
        return help_text();

    // Row 4: access status.
    static const Regex access(R"(\b(?:status|semak)\s+(?:akses|admin|administrator|permission)\b)");
    if (access.contains_match(test))
        return _run("access_status", "safe", [this] { return actions.access_status(); });

    // Row 5: PowerShell text.
    static const Regex powershell_text(R"((?:(?:jalankan|run|execute)\s+)?(?:arahan\s+)?(?:powershell|ps)\s*[:>-]\s*(.+))",
                                       RegexFlags::CaseInsensitive);
    if (auto m = powershell_text.match_start(typed)) {
        const std::string script(text::trim((*m)[1]));
        return _confirm_shell("PowerShell", script, [this, script] { return actions.run_powershell(script); });
    }

    // Row 6: CMD text.
    static const Regex cmd_text(R"((?:(?:jalankan|run|execute)\s+)?(?:arahan\s+)?(?:cmd|command prompt)\s*[:>-]\s*(.+))",
                                RegexFlags::CaseInsensitive);
    if (auto m = cmd_text.match_start(typed)) {
        const std::string command(text::trim((*m)[1]));
        return _confirm_shell("CMD", command, [this, command] { return actions.run_cmd(command); });
    }

    // Row 7: open in a named browser.
    static const Regex in_browser(R"((?:buka|open|lancarkan)\s+(.+?)\s+(?:di|dalam|guna|menggunakan|using|with)\s+)"
                                  R"((google chrome|chrome|microsoft edge|edge|firefox)$)",
                                  RegexFlags::CaseInsensitive);
    if (auto m = in_browser.match_start(typed)) {
        const std::string target((*m)[1]), browser((*m)[2]);
        context["browser"] = browser;
        return _run("open_in_browser", "safe",
                    [this, target, browser] { return actions.open_in_browser(target, browser); });
    }

    // Row 8: play music or a video.
    static const Regex play(R"((?:buka|main|mainkan|putar|pasang|play)\s+(?:lagu|muzik|music|video)\s+(.+?))"
                            R"((?:\s+(?:di|on)\s+youtube)?$)",
                            RegexFlags::CaseInsensitive);
    if (auto m = play.match_start(typed)) {
        const std::string query(text::trim((*m)[1]));
        const auto browser = context_browser(context);
        return _run("youtube_play", "safe", [this, query, browser] { return actions.youtube_play(query, browser); });
    }

    // Row 9: search the video site.
    static const Regex video_search(R"((?:cari|carikan|search)(?:kan)?\s+(?:(?:lagu|muzik|music|video)\s+)?(.+?))"
                                    R"(\s+(?:di|on)\s+youtube$)",
                                    RegexFlags::CaseInsensitive);
    if (auto m = video_search.match_start(typed)) {
        const std::string query(text::trim((*m)[1]));
        const auto browser = context_browser(context);
        return _run("youtube_search", "safe",
                    [this, query, browser] { return actions.youtube_search(query, browser); });
    }

    // Row 10: open a site, a path or an application.
    static const Regex open(R"((?:buka|open|lancarkan)\s+(.+))", RegexFlags::CaseInsensitive);
    if (auto m = open.match_start(typed))
        return open_target(*this, std::string(text::trim((*m)[1])));

    // Row 11: close an application.
    static const Regex close(R"((?:tutup|close)\s+(.+))", RegexFlags::CaseInsensitive);
    if (auto m = close.match_start(typed); m && !names_the_computer((*m)[1])) {
        const std::string name(text::trim((*m)[1]));
        return _confirm("Tutup aplikasi " + name + "? Kerja yang belum disimpan mungkin hilang.", "close_app",
                        [this, name] { return actions.close_app(name); });
    }

    // Row 12: system status.
    static const Regex status(R"(\b(status|penggunaan)\b.*\b(ram|cpu|storan|sistem|komputer|pc)\b)");
    if (status.contains_match(test))
        return _run("system_status", "safe", [this] { return actions.system_status(); });

    // Row 13: screenshot.
    if (test.find("screenshot") != std::string_view::npos || test.find("tangkap layar") != std::string_view::npos)
        return _run("screenshot", "safe", [this] { return actions.screenshot(); });

    // Row 14: web search.
    static const Regex web(R"((?:cari|search)(?:kan)?\s+(?:di web|web|google)\s+(.+))", RegexFlags::CaseInsensitive);
    if (auto m = web.match_start(typed)) {
        const std::string query((*m)[1]);
        return _run("web_search", "safe", [this, query] { return actions.web_search(query); });
    }

    // Row 15: file search.
    static const Regex file_search(R"((?:cari|search)(?:kan)?\s+(?:fail|file)\s+(.+))", RegexFlags::CaseInsensitive);
    if (auto m = file_search.match_start(typed)) {
        const std::string term((*m)[1]);
        return _run("search_files", "safe", [this, &term] { return actions.search_files(term); });
    }

    // Row 16: create a folder.
    static const Regex create_folder(R"((?:buat|cipta|create)\s+(?:satu\s+)?folder\s+(.+))",
                                     RegexFlags::CaseInsensitive);
    if (auto m = create_folder.match_start(typed)) {
        const auto path = actions.resolve_user_path((*m)[1]);
        return _run("create_folder", "safe", [this, &path] { return actions.create_folder(path); });
    }

    // Row 17: create a file.
    static const Regex create_file(R"((?:buat|cipta|create)\s+(?:satu\s+)?(?:fail|file)\s+(.+))",
                                   RegexFlags::CaseInsensitive);
    if (auto m = create_file.match_start(typed)) {
        const auto path = actions.resolve_user_path((*m)[1]);
        return _run("create_file", "safe", [this, &path] { return actions.create_file(path); });
    }

    // Row 18: copy.
    static const Regex copy(R"((?:salin|copy)\s+(?:fail|file|folder)?\s*(.+?)\s+(?:ke|to)\s+(.+))",
                            RegexFlags::CaseInsensitive);
    if (auto m = copy.match_start(typed)) {
        const auto source = actions.resolve_user_path((*m)[1]);
        const auto destination = actions.resolve_user_path((*m)[2]);
        return _run("copy_path", "sensitive", [&] { return actions.copy_path(source, destination); });
    }

    // Row 19: move.
    static const Regex move(R"((?:pindah|pindahkan|move)\s+(?:fail|file|folder)?\s*(.+?)\s+(?:ke|to)\s+(.+))",
                            RegexFlags::CaseInsensitive);
    if (auto m = move.match_start(typed)) {
        const auto source = actions.resolve_user_path((*m)[1]);
        const auto destination = actions.resolve_user_path((*m)[2]);
        return _confirm("Pindahkan " + source.string() + " ke " + destination.string() + "?", "move_path",
                        [this, source, destination] { return actions.move_path(source, destination); });
    }

    // Row 20: rename.
    static const Regex rename(R"((?:tukar nama|rename)\s+(?:fail|file|folder)?\s*(.+?)\s+(?:kepada|ke|to)\s+(.+))",
                              RegexFlags::CaseInsensitive);
    if (auto m = rename.match_start(typed)) {
        const auto source = actions.resolve_user_path((*m)[1]);
        const std::string new_name(text::trim((*m)[2]));
        return _confirm("Tukar nama " + source.filename().string() + " kepada " + new_name + "?", "rename_path",
                        [this, source, new_name] { return actions.rename_path(source, new_name); });
    }

    // Row 21: delete to the recycle bin.
    static const Regex recycle(R"((?:padam|delete|buang)\s+(?:fail|file|folder)?\s*(.+))", RegexFlags::CaseInsensitive);
    if (auto m = recycle.match_start(typed)) {
        const auto path = actions.resolve_user_path((*m)[1]);
        if (auto [allowed, reason] = actions.validate_deletion(path); !allowed) {
            db.add_audit("recycle", "critical", false, std::string_view(reason));
            return reason;
        }
        return _confirm("Pindahkan " + actions.deletion_summary(path) + " ke Recycle Bin?\nLokasi: " + path.string(),
                        "recycle", [this, path] { return actions.recycle(path); });
    }

    // Row 22: cancel a shutdown.
    static const Regex cancel(R"(\b(batal|cancel)\s+shutdown\b)");
    if (cancel.contains_match(test))
        return _run("cancel_shutdown", "safe", [this] { return actions.cancel_shutdown(); });

    // Row 23: shutdown.
    static const Regex shutdown(R"(\b(?:shutdown|tutup komputer|matikan komputer|matikan pc)\b)"
                                R"((?:.*?\b(\d+)\s*(?:minit|minute))?)");
    if (auto m = shutdown.search(test)) {
        const int minutes = parse_minutes((*m)[1]);
        return _confirm(minutes == 0 ? "Shutdown komputer sekarang?"
                                     : "Shutdown komputer dalam " + std::to_string(minutes) + " minit?",
                        "shutdown", [this, minutes] { return actions.shutdown(minutes); });
    }

    // Row 24: restart.
    static const Regex restart(R"(\b(?:restart|mulakan semula)\b(?:.*?\b(\d+)\s*(?:minit|minute))?)");
    if (auto m = restart.search(test)) {
        const int minutes = parse_minutes((*m)[1]);
        return _confirm(minutes == 0 ? "Restart komputer sekarang?"
                                     : "Restart komputer dalam " + std::to_string(minutes) + " minit?",
                        "restart", [this, minutes] { return actions.restart(minutes); });
    }

    // Row 25: lock.
    static const Regex lock(R"(\b(?:lock|kunci)\s+(?:komputer|pc|laptop)\b)");
    if (lock.contains_match(test))
        return _confirm("Kunci komputer sekarang? Anda perlu log masuk semula.", "lock_pc",
                        [this] { return actions.lock_pc(); });

    // Row 26: mute.
    static const Regex mute(R"(\b(mute|senyap)\b)");
    if (mute.contains_match(test))
        return _run("volume_mute", "safe", [this] { return actions.volume("mute"); });

    // Row 27: volume up.
    static const Regex louder(R"(\b(naikkan|tambah|kuatkan)\b.*\b(volume|bunyi|suara)\b)");
    if (louder.contains_match(test))
        return _run("volume_up", "safe", [this] { return actions.volume("up"); });

    // Row 28: volume down.
    static const Regex quieter(R"(\b(turunkan|kurang|perlahankan)\b.*\b(volume|bunyi|suara)\b)");
    if (quieter.contains_match(test))
        return _run("volume_down", "safe", [this] { return actions.volume("down"); });

    // Row 29: the planner hook.

    // Row 30: answer as a question.
    return _answer_question(typed);
}

} // namespace orva
