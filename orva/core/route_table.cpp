// The routing table: one test per row, tried in order. A row whose pattern can only match when
// fixed words occur checks for them first (start rows: the first word; search rows: whole words
// found in one pass over the line), so a command that no row takes costs well under a microsecond.
#include "orva/core/route_table.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <cstdint>
#include <vector>
#include <initializer_list>

#include "orva/core/social.hpp"
#include "orva/text/numbers.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using text::Regex;
using text::RegexFlags;
using Words = std::initializer_list<std::string_view>;

// The words the search rows look for. Each of them occurs in its row's pattern as a whole word
// (between \b or \s), so a line without the word cannot match the row.
constexpr std::array<std::string_view, 41> KEYWORDS{
    "bantuan", "help",     "fungsi",  "apa",         "boleh",      "buat",       "status",   "semak",
    "akses",   "admin",    "administrator", "permission", "penggunaan", "ram",   "cpu",      "storan",
    "sistem",  "komputer", "pc",      "shutdown",    "batal",      "cancel",     "tutup",    "matikan",
    "restart", "mulakan",  "semula",  "lock",        "kunci",      "laptop",     "mute",     "senyap",
    "naikkan", "tambah",   "kuatkan", "turunkan",    "kurang",     "perlahankan", "volume",  "bunyi",
    "suara",
};

consteval std::uint64_t bit(std::string_view word) {
    for (std::size_t i = 0; i < KEYWORDS.size(); ++i)
        if (KEYWORDS[i] == word)
            return 1ull << i;
    throw "not a keyword";
}
template <typename... W>
consteval std::uint64_t bits(W... words) {
    return (bit(words) | ...);
}

bool is_word_byte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// The keywords that occur as whole words of the folded text, one bit each. A byte outside
// ASCII ends a word here: the prefilter may then let through a line that the pattern refuses,
// never the other way round.
std::uint64_t keywords_in(std::string_view test) {
    struct Entry {
        std::string_view word;
        std::uint64_t bit;
    };
    static const auto by_first_letter = [] {
        std::array<std::vector<Entry>, 26> table;
        for (std::size_t i = 0; i < KEYWORDS.size(); ++i)
            table[static_cast<std::size_t>(KEYWORDS[i][0] - 'a')].push_back({KEYWORDS[i], 1ull << i});
        return table;
    }();
    std::uint64_t found = 0;
    for (std::size_t i = 0; i < test.size();) {
        while (i < test.size() && !is_word_byte(test[i]))
            ++i;
        const auto start = i;
        while (i < test.size() && is_word_byte(test[i]))
            ++i;
        const auto word = test.substr(start, i - start);
        if (word.size() < 2 || word[0] < 'a' || word[0] > 'z')
            continue;
        for (const auto &entry : by_first_letter[static_cast<std::size_t>(word[0] - 'a')])
            if (entry.word == word)
                found |= entry.bit;
    }
    return found;
}

// The prefilters read the folded test text. A start row matches the typed command without
// regard to case; every character that matches an ASCII letter that way folds to that letter,
// so the folded text starts with (or contains) the same ASCII word.
bool has(std::string_view test, Words words) {
    for (auto w : words)
        if (test.find(w) != std::string_view::npos)
            return true;
    return false;
}
bool starts(std::string_view test, Words words) {
    for (auto w : words)
        if (test.starts_with(w))
            return true;
    return false;
}

// A fixed text searched for anywhere; skipping ahead by the text's length beats stopping at
// every occurrence of its first letter.
class PlainText {
  public:
    explicit PlainText(std::string_view text) : text_(text), searcher_(text_.begin(), text_.end()) {}
    bool in(std::string_view line) const {
        return std::search(line.begin(), line.end(), searcher_) != line.end();
    }

  private:
    std::string_view text_;
    std::boyer_moore_horspool_searcher<std::string_view::const_iterator> searcher_;
};

// "tutup komputer" means the machine, not an application called "komputer".
bool names_the_computer(std::string_view name) {
    const auto folded = text::fold(name);
    return folded == "komputer" || folded == "pc" || folded == "laptop";
}

std::string trimmed(std::string_view s) { return std::string(text::trim(s)); }

RouteDecision row(Route route, std::string first = {}, std::string second = {}, std::string minutes = "0") {
    RouteDecision d;
    d.route = route;
    d.first = std::move(first);
    d.second = std::move(second);
    d.minutes = minutes;
    return d;
}

RouteDecision social(Route route, std::string reply) {
    RouteDecision d;
    d.route = route;
    d.reply = std::move(reply);
    return d;
}

} // namespace

RouteDecision decide_route(std::string_view test, std::string_view typed) {
    using enum Route;
    constexpr auto CI = RegexFlags::CaseInsensitive;
    if (test.empty())
        return row(Empty);

    // Row 1-2: social replies come before everything else.
    if (auto reply = greeting_reply(test))
        return social(Greeting, std::move(*reply));
    if (auto reply = conversation_reply(test))
        return social(Social, std::move(*reply));

    // Row 3: help.
    static const Regex help(R"(\b(bantuan|help|apa boleh buat|fungsi)\b)");
    const auto words = keywords_in(test);
    const auto any = [words](std::uint64_t set) { return (words & set) != 0; };
    const auto all = [words](std::uint64_t set) { return (words & set) == set; };
    if ((any(bits("bantuan", "help", "fungsi")) || all(bits("apa", "boleh", "buat"))) && help.contains_match(test))
        return row(Help);

    // Row 4: access status.
    static const Regex access(R"(\b(?:status|semak)\s+(?:akses|admin|administrator|permission)\b)");
    if (any(bits("status", "semak")) && any(bits("akses", "admin", "administrator", "permission")) &&
        access.contains_match(test))
        return row(AccessStatus);

    // Rows 5-6 need a ":", ">" or "-" after the engine's name.
    const auto shell_mark = [test] {
        for (char c : test)
            if (c == ':' || c == '>' || c == '-')
                return true;
        return false;
    };

    // Row 5: PowerShell text.
    static const Regex powershell(R"((?:(?:jalankan|run|execute)\s+)?(?:arahan\s+)?(?:powershell|ps)\s*[:>-]\s*(.+))",
                                  CI);
    if (starts(test, {"jalankan", "run", "execute", "arahan", "powershell", "ps"}) && shell_mark())
        if (auto m = powershell.match_start(typed))
            return row(PowerShell, trimmed((*m)[1]));

    // Row 6: CMD text.
    static const Regex cmd(R"((?:(?:jalankan|run|execute)\s+)?(?:arahan\s+)?(?:cmd|command prompt)\s*[:>-]\s*(.+))",
                           CI);
    if (starts(test, {"jalankan", "run", "execute", "arahan", "cmd", "command prompt"}) && shell_mark())
        if (auto m = cmd.match_start(typed))
            return row(Cmd, trimmed((*m)[1]));

    const bool open_verb = starts(test, {"buka", "open", "lancarkan"});
    const bool search_verb = starts(test, {"cari", "search"});

    // Row 7: open in a named browser.
    static const Regex in_browser(R"((?:buka|open|lancarkan)\s+(.+?)\s+(?:di|dalam|guna|menggunakan|using|with)\s+)"
                                  R"((google chrome|chrome|microsoft edge|edge|firefox)$)",
                                  CI);
    if (open_verb && has(test, {"chrome", "edge", "firefox"}))
        if (auto m = in_browser.match_start(typed))
            return row(OpenInBrowser, std::string((*m)[1]), std::string((*m)[2]));

    // Row 8: play music or a video.
    static const Regex play(R"((?:buka|main|mainkan|putar|pasang|play)\s+(?:lagu|muzik|music|video)\s+(.+?))"
                            R"((?:\s+(?:di|on)\s+youtube)?$)",
                            CI);
    if (starts(test, {"buka", "main", "putar", "pasang", "play"}) && has(test, {"lagu", "muzik", "music", "video"}))
        if (auto m = play.match_start(typed))
            return row(PlayVideo, trimmed((*m)[1]));

    // Row 9: search the video site.
    static const Regex video_search(R"((?:cari|carikan|search)(?:kan)?\s+(?:(?:lagu|muzik|music|video)\s+)?(.+?))"
                                    R"(\s+(?:di|on)\s+youtube$)",
                                    CI);
    if (search_verb && has(test, {"youtube"}))
        if (auto m = video_search.match_start(typed))
            return row(VideoSearch, trimmed((*m)[1]));

    // Row 10: open a site, a path or an application.
    static const Regex open(R"((?:buka|open|lancarkan)\s+(.+))", CI);
    if (open_verb)
        if (auto m = open.match_start(typed))
            return row(Open, trimmed((*m)[1]));

    // Row 11: close an application; the computer itself is left to the shutdown row.
    static const Regex close(R"((?:tutup|close)\s+(.+))", CI);
    if (starts(test, {"tutup", "close"}))
        if (auto m = close.match_start(typed); m && !names_the_computer(text::trim((*m)[1])))
            return row(CloseApp, trimmed((*m)[1]));

    // Row 12: system status.
    static const Regex status(R"(\b(status|penggunaan)\b.*\b(ram|cpu|storan|sistem|komputer|pc)\b)");
    if (any(bits("status", "penggunaan")) && any(bits("ram", "cpu", "storan", "sistem", "komputer", "pc")) &&
        status.contains_match(test))
        return row(SystemStatus);

    // Row 13: screenshot.
    static const PlainText screenshot("screenshot"), tangkap_layar("tangkap layar");
    if (screenshot.in(test) || tangkap_layar.in(test))
        return row(Screenshot);

    // Row 14: web search.
    static const Regex web(R"((?:cari|search)(?:kan)?\s+(?:di web|web|google)\s+(.+))", CI);
    if (search_verb && has(test, {"web", "google"}))
        if (auto m = web.match_start(typed))
            return row(WebSearch, std::string((*m)[1]));

    // Row 15: file search.
    static const Regex file_search(R"((?:cari|search)(?:kan)?\s+(?:fail|file)\s+(.+))", CI);
    if (search_verb && has(test, {"fail", "file"}))
        if (auto m = file_search.match_start(typed))
            return row(FileSearch, std::string((*m)[1]));

    const bool create_verb = starts(test, {"buat", "cipta", "create"});

    // Row 16: create a folder.
    static const Regex create_folder(R"((?:buat|cipta|create)\s+(?:satu\s+)?folder\s+(.+))", CI);
    if (create_verb && has(test, {"folder"}))
        if (auto m = create_folder.match_start(typed))
            return row(CreateFolder, std::string((*m)[1]));

    // Row 17: create a file.
    static const Regex create_file(R"((?:buat|cipta|create)\s+(?:satu\s+)?(?:fail|file)\s+(.+))", CI);
    if (create_verb && has(test, {"fail", "file"}))
        if (auto m = create_file.match_start(typed))
            return row(CreateFile, std::string((*m)[1]));

    // Row 18: copy.
    static const Regex copy(R"((?:salin|copy)\s+(?:fail|file|folder)?\s*(.+?)\s+(?:ke|to)\s+(.+))", CI);
    if (starts(test, {"salin", "copy"}))
        if (auto m = copy.match_start(typed))
            return row(Copy, std::string((*m)[1]), std::string((*m)[2]));

    // Row 19: move.
    static const Regex move(R"((?:pindah|pindahkan|move)\s+(?:fail|file|folder)?\s*(.+?)\s+(?:ke|to)\s+(.+))", CI);
    if (starts(test, {"pindah", "move"}))
        if (auto m = move.match_start(typed))
            return row(Move, std::string((*m)[1]), std::string((*m)[2]));

    // Row 20: rename.
    static const Regex rename(R"((?:tukar nama|rename)\s+(?:fail|file|folder)?\s*(.+?)\s+(?:kepada|ke|to)\s+(.+))", CI);
    if (starts(test, {"tukar nama", "rename"}))
        if (auto m = rename.match_start(typed))
            return row(Rename, std::string((*m)[1]), trimmed((*m)[2]));

    // Row 21: delete to the recycle bin.
    static const Regex recycle(R"((?:padam|delete|buang)\s+(?:fail|file|folder)?\s*(.+))", CI);
    if (starts(test, {"padam", "delete", "buang"}))
        if (auto m = recycle.match_start(typed))
            return row(Recycle, std::string((*m)[1]));

    // Row 22: cancel a shutdown.
    static const Regex cancel(R"(\b(batal|cancel)\s+shutdown\b)");
    if (any(bits("shutdown")) && any(bits("batal", "cancel")) && cancel.contains_match(test))
        return row(CancelShutdown);

    // Row 23: shutdown.
    static const Regex shutdown(R"(\b(?:shutdown|tutup komputer|tutup pc|tutup laptop|matikan komputer|matikan pc)\b)"
                                R"((?:.*?\b(\d+)\s*(?:minit|minute))?)");
    if (any(bits("shutdown")) || all(bits("tutup", "komputer")) || all(bits("tutup", "pc")) ||
        all(bits("tutup", "laptop")) || all(bits("matikan", "komputer")) || all(bits("matikan", "pc")))
        if (auto m = shutdown.search(test))
            return row(Shutdown, {}, {}, text::whole_number_text((*m)[1]));

    // Row 24: restart.
    static const Regex restart(R"(\b(?:restart|mulakan semula)\b(?:.*?\b(\d+)\s*(?:minit|minute))?)");
    if (any(bits("restart")) || all(bits("mulakan", "semula")))
        if (auto m = restart.search(test))
            return row(Restart, {}, {}, text::whole_number_text((*m)[1]));

    // Row 25: lock.
    static const Regex lock(R"(\b(?:lock|kunci)\s+(?:komputer|pc|laptop)\b)");
    if (any(bits("lock", "kunci")) && any(bits("komputer", "pc", "laptop")) && lock.contains_match(test))
        return row(Lock);

    // Row 26: mute.
    static const Regex mute(R"(\b(mute|senyap)\b)");
    if (any(bits("mute", "senyap")) && mute.contains_match(test))
        return row(Mute);

    // Rows 27-28 both need a word for the sound.
    const bool sound = any(bits("volume", "bunyi", "suara"));

    // Row 27: volume up.
    static const Regex louder(R"(\b(naikkan|tambah|kuatkan)\b.*\b(volume|bunyi|suara)\b)");
    if (sound && any(bits("naikkan", "tambah", "kuatkan")) && louder.contains_match(test))
        return row(VolumeUp);

    // Row 28: volume down.
    static const Regex quieter(R"(\b(turunkan|kurang|perlahankan)\b.*\b(volume|bunyi|suara)\b)");
    if (sound && any(bits("turunkan", "kurang", "perlahankan")) && quieter.contains_match(test))
        return row(VolumeDown);

    return row(None);
}

} // namespace orva
