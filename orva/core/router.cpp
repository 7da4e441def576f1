#include "orva/core/engine.hpp"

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
    (void)context; // read by the media rows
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

    // Row 8: play music or a video.

    // Row 9: search the video site.

    // Row 10: open a site, a path or an application.

    // Row 11: close an application.

    // Row 12: system status.

    // Row 13: screenshot.

    // Row 14: web search.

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

    // Row 23: shutdown.

    // Row 24: restart.

    // Row 25: lock.

    // Row 26: mute.

    // Row 27: volume up.

    // Row 28: volume down.

    // Row 29: the planner hook.

    // Row 30: answer as a question.
    return _answer_question(typed);
}

} // namespace orva
