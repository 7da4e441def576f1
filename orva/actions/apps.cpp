// Opening applications, folders and files, and closing applications.
#include "orva/actions/app_tables.hpp"
#include "orva/actions/failure_text.hpp"
#include "orva/actions/path_rules.hpp"
#include "orva/actions/windows_actions.hpp"
#include "orva/platform/desktop.hpp"
#include "orva/platform/environment.hpp"
#include "orva/platform/folders.hpp"
#include "orva/platform/process.hpp"
#include "orva/platform/system_control.hpp"
#include "orva/text/path.hpp"
#include "orva/text/quotes.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace fs = std::filesystem;

namespace orva {
namespace {

// The application word: lower case, without surrounding spaces and periods.
std::string app_key(std::string_view name) {
    // Table keys are lower case and are compared with plain ==, so a name must pass through here
    // first: " Notepad. " becomes "notepad".
    return text::fold(text::trim_chars(name, " ."));
}

// What runs is `argv`; `name` is the user's own wording and only appears in the reply. Success
// means that the start was accepted, hence "sedang dibuka" and not "telah dibuka".
ActionResult start_program(const std::vector<std::string> &argv, std::string_view name) {
    if (const auto started = platform::Process::start_detached(argv); !started.ok())
        return ActionResult::fail("Tidak dapat membuka " + std::string(name) + ": " + failure_reason(started));
    return ActionResult::ok("Baik, " + std::string(name) + " sedang dibuka.");
}

// The first command of an alias whose program is installed; the first one when none is, so
// that starting it reports the system's own reason.
const platform::CommandVector *installed_command(const platform::AppAlias &alias) {
    // Only the program, the first element of each command, is looked up; its arguments are not
    // examined. The returned pointer refers into `alias`, and is null only when the alias has no
    // commands at all.
    for (const auto &command : alias.commands)
        if (platform::find_executable(command.front()))
            return &command;
    return alias.commands.empty() ? nullptr : &alias.commands.front();
}

} // namespace

// Tries the readings of a name in a fixed order: folder word, existing path, installed program,
// alias row, desktop application. The first reading that applies decides the result, even when
// opening it then fails; only the last step reports a plain "not found".
ActionResult WindowsActions::open_app(std::string_view name) {
    static const text::Regex folder_word(R"(^(?:folder|direktori|directory)\s+)");
    auto key = app_key(name);
    // The key is already folded, so lower-case words suffice in the pattern: "Folder Downloads"
    // gives "downloads". A bare "folder" has no space after it and stays a name.
    if (auto m = folder_word.match_start(key))
        key = std::string(text::trim(std::string_view(key).substr(m->end())));

    if (const auto *alias = user_folder_alias(key))
        return open_path(alias->folder ? platform::user_folder(*alias->folder) : platform::home_dir());

    // Built from `name` and not from `key`, because folding would change a path's case and
    // trimming would drop the leading period of a name such as ".config".
    const auto typed = text::trim_chars(text::trim(name), "\"'");
    if (!typed.empty()) {
        const fs::path path = expand_typed_path(typed);
        if (platform::exists(path))
            return open_path(platform::canonical_form(fs::absolute(path)));
    }

    auto program = platform::find_executable(key);
    if (!program)
        program = platform::find_executable(key + ".exe");
    if (program)
        return start_program({program->string()}, name);

    // A matching row with no commands lets the search go on. One with commands always ends it,
    // since installed_command falls back to the first, so the desktop list below is never asked
    // about such a word.
    for (const auto &alias : APP_ALIASES()) {
        if (alias.key != key)
            continue;
        if (const auto *command = installed_command(alias))
            return start_program(*command, name);
    }

    if (auto opened = _open_start_app(key))
        return *opened;
    return ActionResult::fail("Aplikasi " + text::quoted(name) + " tidak ditemui dalam Windows Start Menu.");
}

// `query` must already be folded, since only the application names are folded here. An absent
// result covers a missing list, no single candidate and a failed launch alike, and open_app
// answers them all with the same message.
std::optional<ActionResult> WindowsActions::_open_start_app(std::string_view query) {
    const auto apps = platform::list_desktop_apps();
    if (!apps)
        return std::nullopt;
    // Exact names win; otherwise names that contain the query. Only a single candidate opens.
    std::vector<const platform::DesktopApp *> exact, containing;
    for (const auto &app : *apps) {
        const auto folded = text::fold(app.name);
        if (folded == query)
            exact.push_back(&app);
        else if (folded.find(query) != std::string::npos)
            containing.push_back(&app);
    }
    // With "Word" and "WordPad" listed, "word" opens the exact match. With "Notepad" and
    // "OneNote", "note" is contained in both, so nothing opens. Two entries with the same exact
    // name also count as ambiguous.
    const auto &candidates = exact.empty() ? containing : exact;
    if (candidates.size() != 1 || candidates.front()->id.empty())
        return std::nullopt;
    if (!platform::launch_desktop_app(*candidates.front()).ok())
        return std::nullopt;
    return ActionResult::ok("Baik, " + candidates.front()->name + " sedang dibuka.");
}

ActionResult WindowsActions::open_path(const fs::path &path) {
    if (!platform::exists(path))
        return ActionResult::fail_at("Lokasi tidak ditemui: ", path_text(path));
    if (const auto opened = platform::open_with_default(text::utf8(path)); !opened.ok())
        return ActionResult::fail("Tidak dapat membuka lokasi: " + failure_reason(opened));
    return ActionResult::ok_at("Lokasi sedang dibuka: ", path_text(path));
}

ActionResult WindowsActions::close_app(std::string_view name) {
    const auto key = app_key(name);
    // Only process names from the table are ever passed on, so an unknown word cannot close
    // anything. The first row with the key decides.
    for (const auto &alias : PROCESS_ALIASES()) {
        if (alias.key != key)
            continue;
        if (platform::close_processes(alias.process_names).ok())
            return ActionResult::ok(std::string(name) + " telah ditutup.");
        return ActionResult::fail(std::string(name) + " tidak sedang berjalan atau tidak boleh ditutup.");
    }
    return ActionResult::fail("Saya tidak mengenali proses untuk " + text::quoted(name) + ".");
}

} // namespace orva
