// The routing table: one entry per row, in the order the rows are tried. Everything a row is
// known by lives here (its cheap word tests, its pattern, its audit name, tier and confirmation
// text); route_decision.cpp tries the rows and the router only calls each row's action.
#include "orva/core/routing/route_table.hpp"

#include "orva/core/routing/social.hpp"

namespace orva {
namespace {

using enum Route;
using enum RouteMatch;
using enum RouteValues;

// Each row names only the fields it uses; the rest keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
constexpr std::array<RouteRow, 30> ROWS{{
    {.route = Greeting, .match = Reply, .reply = &greeting_reply},
    {.route = Social, .match = Reply, .reply = &conversation_reply},
    {.route = Help, .match = Search,
     .words = {"bantuan|help|apa boleh buat|fungsi"},
     .pattern = R"(\b(bantuan|help|apa boleh buat|fungsi)\b)"},
    {.route = AccessStatus, .match = Search,
     .words = {"status|semak", "akses|admin|administrator|permission"},
     .pattern = R"(\b(?:status|semak)\s+(?:akses|admin|administrator|permission)\b)",
     .audit = "access_status", .tier = RiskTier::safe},
    {.route = PowerShell, .match = Start,
     .starts = "jalankan|run|execute|arahan|powershell|ps", .holds = ":|>|-",
     .pattern = R"((?:(?:jalankan|run|execute)\s+)?(?:arahan\s+)?(?:powershell|ps)\s*[:>-]\s*(.+))",
     .values = FirstTrimmed,
     .audit = "run_powershell", .tier = RiskTier::critical, .confirm = "Jalankan arahan PowerShell ini?",
     .whole_text = true},
    {.route = Cmd, .match = Start,
     .starts = "jalankan|run|execute|arahan|cmd|command prompt", .holds = ":|>|-",
     .pattern = R"((?:(?:jalankan|run|execute)\s+)?(?:arahan\s+)?(?:cmd|command prompt)\s*[:>-]\s*(.+))",
     .values = FirstTrimmed,
     .audit = "run_cmd", .tier = RiskTier::critical, .confirm = "Jalankan arahan CMD ini?",
     .whole_text = true},
    {.route = OpenInBrowser, .match = Start,
     .starts = "buka|open|lancarkan", .holds = "chrome|edge|firefox",
     .pattern = R"((?:buka|open|lancarkan)\s+(.+?)\s+(?:di|dalam|guna|menggunakan|using|with)\s+)"
                R"((google chrome|chrome|microsoft edge|edge|firefox)$)",
     .values = AsTyped,
     .audit = "open_in_browser", .tier = RiskTier::safe},
    {.route = PlayVideo, .match = Start,
     .starts = "buka|main|putar|pasang|play", .holds = "lagu|muzik|music|video",
     .pattern = R"((?:buka|main|mainkan|putar|pasang|play)\s+(?:lagu|muzik|music|video)\s+(.+?))"
                R"((?:\s+(?:di|on)\s+youtube)?$)",
     .values = FirstTrimmed,
     .audit = "youtube_play", .tier = RiskTier::safe},
    {.route = VideoSearch, .match = Start,
     .starts = "cari|search", .holds = "youtube",
     .pattern = R"((?:cari|carikan|search)(?:kan)?\s+(?:(?:lagu|muzik|music|video)\s+)?(.+?)\s+(?:di|on)\s+youtube$)",
     .values = FirstTrimmed,
     .audit = "youtube_search", .tier = RiskTier::safe},
    // A web site, an existing path or an application, each audited under its own name.
    {.route = Open, .match = Start,
     .starts = "buka|open|lancarkan",
     .pattern = R"((?:buka|open|lancarkan)\s+(.+))",
     .values = FirstTrimmed,
     .audit = "open_website|open_path|open_app", .tier = RiskTier::safe},
    // "tutup komputer" means the machine, not an application called "komputer".
    {.route = CloseApp, .match = Start,
     .starts = "tutup|close",
     .pattern = R"((?:tutup|close)\s+(.+))",
     .values = FirstTrimmed, .unless = "komputer|pc|laptop",
     .audit = "close_app", .tier = RiskTier::critical,
     .confirm = "Tutup aplikasi {}? Kerja yang belum disimpan mungkin hilang."},
    {.route = SystemStatus, .match = Search,
     .words = {"status|penggunaan", "ram|cpu|storan|sistem|komputer|pc"},
     .pattern = R"(\b(status|penggunaan)\b.*\b(ram|cpu|storan|sistem|komputer|pc)\b)",
     .audit = "system_status", .tier = RiskTier::safe},
    {.route = Screenshot, .match = Search,
     .holds = "screenshot|tangkap layar",
     .pattern = R"(screenshot|tangkap layar)",
     .audit = "screenshot", .tier = RiskTier::safe},
    {.route = WebSearch, .match = Start,
     .starts = "cari|search", .holds = "web|google",
     .pattern = R"((?:cari|search)(?:kan)?\s+(?:di web|web|google)\s+(.+))",
     .values = AsTyped,
     .audit = "web_search", .tier = RiskTier::safe},
    {.route = FileSearch, .match = Start,
     .starts = "cari|search", .holds = "fail|file",
     .pattern = R"((?:cari|search)(?:kan)?\s+(?:fail|file)\s+(.+))",
     .values = AsTyped,
     .audit = "search_files", .tier = RiskTier::safe},
    {.route = CreateFolder, .match = Start,
     .starts = "buat|cipta|create", .holds = "folder",
     .pattern = R"((?:buat|cipta|create)\s+(?:satu\s+)?folder\s+(.+))",
     .values = AsTyped,
     .audit = "create_folder", .tier = RiskTier::safe},
    {.route = CreateFile, .match = Start,
     .starts = "buat|cipta|create", .holds = "fail|file",
     .pattern = R"((?:buat|cipta|create)\s+(?:satu\s+)?(?:fail|file)\s+(.+))",
     .values = AsTyped,
     .audit = "create_file", .tier = RiskTier::safe},
    {.route = Copy, .match = Start,
     .starts = "salin|copy",
     .pattern = R"((?:salin|copy)\s+(?:fail|file|folder)?\s*(.+?)\s+(?:ke|to)\s+(.+))",
     .values = AsTyped,
     .audit = "copy_path", .tier = RiskTier::sensitive},
    {.route = Move, .match = Start,
     .starts = "pindah|move",
     .pattern = R"((?:pindah|pindahkan|move)\s+(?:fail|file|folder)?\s*(.+?)\s+(?:ke|to)\s+(.+))",
     .values = AsTyped,
     .audit = "move_path", .tier = RiskTier::critical, .confirm = "Pindahkan {} ke {}?"},
    {.route = Rename, .match = Start,
     .starts = "tukar nama|rename",
     .pattern = R"((?:tukar nama|rename)\s+(?:fail|file|folder)?\s*(.+?)\s+(?:kepada|ke|to)\s+(.+))",
     .values = SecondTrimmed,
     .audit = "rename_path", .tier = RiskTier::critical, .confirm = "Tukar nama {} kepada {}?"},
    // Refused deletions are audited under the same name and tier as confirmed ones.
    {.route = Recycle, .match = Start,
     .starts = "padam|delete|buang",
     .pattern = R"((?:padam|delete|buang)\s+(?:fail|file|folder)?\s*(.+))",
     .values = AsTyped,
     .audit = "recycle", .tier = RiskTier::critical, .confirm = "Pindahkan {} ke Recycle Bin?\nLokasi: {}"},
    {.route = CancelShutdown, .match = Search,
     .words = {"batal|cancel", "shutdown"},
     .pattern = R"(\b(batal|cancel)\s+shutdown\b)",
     .audit = "cancel_shutdown", .tier = RiskTier::safe},
    {.route = Shutdown, .match = Search,
     .words = {"shutdown|tutup komputer|tutup pc|tutup laptop|matikan komputer|matikan pc"},
     .pattern = R"(\b(?:shutdown|tutup komputer|tutup pc|tutup laptop|matikan komputer|matikan pc)\b)"
                R"((?:.*?\b(\d+)\s*(?:minit|minute))?)",
     .values = Minutes,
     .audit = "shutdown", .tier = RiskTier::critical, .confirm = "Shutdown komputer {}?"},
    {.route = Restart, .match = Search,
     .words = {"restart|mulakan semula"},
     .pattern = R"(\b(?:restart|mulakan semula)\b(?:.*?\b(\d+)\s*(?:minit|minute))?)",
     .values = Minutes,
     .audit = "restart", .tier = RiskTier::critical, .confirm = "Restart komputer {}?"},
    {.route = Lock, .match = Search,
     .words = {"lock|kunci", "komputer|pc|laptop"},
     .pattern = R"(\b(?:lock|kunci)\s+(?:komputer|pc|laptop)\b)",
     .audit = "lock_pc", .tier = RiskTier::critical, .confirm = "Kunci komputer sekarang? Anda perlu log masuk semula."},
    {.route = Mute, .match = Search,
     .words = {"mute|senyap"},
     .pattern = R"(\b(mute|senyap)\b)",
     .audit = "volume_mute", .tier = RiskTier::safe},
    {.route = VolumeUp, .match = Search,
     .words = {"naikkan|tambah|kuatkan", "volume|bunyi|suara"},
     .pattern = R"(\b(naikkan|tambah|kuatkan)\b.*\b(volume|bunyi|suara)\b)",
     .audit = "volume_up", .tier = RiskTier::safe},
    {.route = VolumeDown, .match = Search,
     .words = {"turunkan|kurang|perlahankan", "volume|bunyi|suara"},
     .pattern = R"(\b(turunkan|kurang|perlahankan)\b.*\b(volume|bunyi|suara)\b)",
     .audit = "volume_down", .tier = RiskTier::safe},
    // The whole command is the word: "urungkan fail x" is no undo.
    {.route = Undo, .match = Search,
     .words = {"urungkan|undo|batalkan tindakan terakhir"},
     .pattern = R"(^(?:urungkan|undo|batalkan tindakan terakhir)$)",
     .audit = "undo_action", .tier = RiskTier::sensitive},
    {.route = UndoHistory, .match = Search,
     .words = {"sejarah tindakan|senarai urungkan"},
     .pattern = R"(^(?:sejarah tindakan|senarai urungkan)$)"},
}};
// clang-format on
#pragma GCC diagnostic pop

// route_row finds a row by its number.
constexpr bool numbered_in_order() {
    // Route values 0 (Empty) and 31 (None) have no row, so index i must hold value i + 1: ROWS[0]
    // is Greeting, 1, and ROWS[29] is UndoHistory, 30.
    for (std::size_t i = 0; i < ROWS.size(); ++i)
        if (static_cast<std::size_t>(ROWS[i].route) != i + 1)
            return false;
    return true;
}
// Moving a row, or inserting one ahead of others, without renumbering Route stops the build;
// otherwise route_row would hand out another row's audit name, tier and confirmation text. The
// array's size is fixed at 30, so when an entry is taken out the last element is
// value-initialized, its route is 0 instead of 30, and the check fails as well.
static_assert(numbered_in_order());

// The "|"-separated part number `n` of `list`, or empty when it has fewer parts.
constexpr std::string_view part(std::string_view list, std::size_t n) {
    // Each round drops one part and its bar. For "open_website|open_path|open_app" and n = 1, the
    // bar is at 12, so 13 characters go and "open_path|open_app" is left. With n = 0 the list
    // stays whole.
    for (; n > 0; --n) {
        const auto bar = list.find('|');
        // Part n does not exist: n = 3 on a list of three names passes two bars and ends here in
        // the third round.
        if (bar == std::string_view::npos)
            return {};
        list.remove_prefix(bar + 1);
    }
    // The last part has no bar behind it; find then gives npos, which substr cuts down to the end
    // of the list.
    return list.substr(0, list.find('|'));
}

// The distinct words of the whole-word tests, or of the start tests: the decision gives each
// one bit of a 64-bit set.
template <typename Field> constexpr std::size_t distinct_words(Field field, char separator) {
    // The room is twice the limit of 64 that the asserts below test, so a count that stops at 128
    // still fails them.
    std::array<std::string_view, 128> seen{};
    std::size_t count = 0;
    for (const auto &row : ROWS)
        for (auto list : field(row)) {
            // An empty list, which a row has for a field it does not name, adds no word.
            for (std::size_t start = 0; start < list.size();) {
                auto end = start;
                // A bar ends a word whatever `separator` is. With ' ', "shutdown|tutup
                // komputer|tutup pc" is read as shutdown, tutup, komputer, tutup, pc, four of them
                // distinct; with '|' it would be three phrases.
                while (end < list.size() && list[end] != '|' && list[end] != separator)
                    ++end;
                const auto word = list.substr(start, end - start);
                // A repeated word counts once because WordBits::bit returns the bit it already
                // gave that word. Counting repeats would reject tables that fit.
                bool known = false;
                for (std::size_t i = 0; i < count; ++i)
                    known = known || seen[i] == word;
                // The bound keeps the write inside `seen`; an index past its end would make the
                // constant evaluation itself invalid instead of giving a count to compare.
                if (!known && count < seen.size())
                    seen[count++] = word;
                start = end + 1;
            }
        }
    return count;
}
// Split at spaces too, because ReadyTable gives each word of an alternative its own bit. WordBits
// makes the bits with 1ull << count_++, so a 65th word would shift by 64, which is undefined for a
// 64-bit type. The limit holds for the whole table, not for one row.
static_assert(distinct_words([](const RouteRow &row) { return row.words; }, ' ') <= 64);
// Start phrases stay whole: "tukar nama" and "command prompt" take one bit each, since
// WordBits::starting compares the line with the entire phrase. The one-element array lets
// distinct_words loop over a single list as it does over the word groups. Start words have a
// WordBits of their own, so they are counted apart from the whole words.
static_assert(distinct_words([](const RouteRow &row) { return std::array{row.starts}; }, '|') <= 64);

} // namespace

// The span refers to ROWS, which has static storage, so ReadyTable can keep pointers to the rows
// and views of their texts after this call.
std::span<const RouteRow> route_rows() {
    return ROWS;
}

// Needs a route that has a row: Shutdown, 23, reads index 22. For Empty, 0 - 1 wraps to the
// largest size_t, and None gives 30, one past the last index; at() throws std::out_of_range for
// both, so callers must deal with those two first.
const RouteRow &route_row(Route route) {
    return ROWS.at(static_cast<std::size_t>(route) - 1);
}

// Copies the template from left to right, putting a value at each slot: Move's "Pindahkan {} ke
// {}?" with a.txt and docs becomes "Pindahkan a.txt ke docs?". A row without a confirmation text
// gives an empty string, whatever the values.
std::string RouteRow::confirmation(std::initializer_list<std::string_view> values) const {
    std::string out;
    auto rest = confirm;
    for (auto value : values) {
        // The search runs on what is left of the template, not on `out`, so a value that itself
        // contains "{}" goes in as it is and does not swallow the next value.
        const auto slot = rest.find("{}");
        // Values beyond the last slot are dropped.
        if (slot == std::string_view::npos)
            break;
        out.append(rest.substr(0, slot)).append(value);
        rest.remove_prefix(slot + 2);
    }
    // With fewer values than slots, the unfilled "{}" stays in the text, so the caller must match
    // the row: one value for Shutdown, two for Recycle.
    return out.append(rest);
}

// The order of the names in the table is the outcome number: for Open, 0, 1 and 2 give
// open_website, open_path and open_app, so reordering them changes what is audited. An outcome
// past the last name, or a row without audit names, gives an empty view.
std::string_view RouteRow::audit_name(std::size_t outcome) const {
    return part(audit, outcome);
}

// The comparison is on text, so zero must arrive as exactly "0", the default of
// RouteDecision::minutes; "00" would read "dalam 00 minit". "15" turns Shutdown's question into
// "Shutdown komputer dalam 15 minit?". The digits are not converted to a number here, so a long
// one cannot overflow.
std::string delay_text(std::string_view minutes) {
    return minutes == "0" ? std::string("sekarang") : "dalam " + std::string(minutes) + " minit";
}

} // namespace orva
