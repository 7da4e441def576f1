/*
 * Checks the route table from two sides: what decide_route makes of typed commands, and what the
 * rows themselves declare. The first test compares the route, both captured arguments and the
 * minutes for each sample. The other two walk route_rows(), one holding each row's quick word
 * tests against its pattern, the other pinning row order, audit names and risk tiers. Adding,
 * removing or moving a row therefore fails the last test until its expected list is changed to
 * match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "orva/core/routing/route_table.hpp"
#include "orva/text/utf8.hpp"

namespace {

using orva::Route;

// One typed line and the decision it must give. The defaults let a sample name only what its route
// captures. Minutes are compared as text, so a number too large for an int, such as
// 99999999999999, must come through digit for digit.
struct Case {
    const char *typed;
    Route route;
    const char *first = "";
    const char *second = "";
    std::string minutes = "0";
};

// One table over every row, including the lines where a cheap word test in front of a row's
// pattern could go wrong: other separators, letters that fold to ASCII, words inside words.
TEST(RouteTable, EachRowTakesItsCommands) {
    // Several samples come in pairs that mark the edge of a pattern. A dash between the words of
    // "status sistem" still gives SystemStatus, while "statusnya sistem" gives None. "shutdown
    // dalam 10 minit" captures "10", while "shutdown 5" is still a Shutdown but keeps "0".
    // Captured arguments keep their typed letter case, as in "tutup Chrome" giving "Chrome", and
    // digits of another script come out as ASCII, U+0665 becoming "5". When a pattern changes, add
    // both a line it should take and a near miss.
    const Case cases[] = {
        {"", Route::Empty},
        {"Hai Orva", Route::Greeting},
        {"haiiii", Route::Greeting},
        {"terima kasih jarvis", Route::Social},
        {"kenapa awak bodoh", Route::Social},
        {"Bantuan", Route::Help},
        {"apa boleh buat?", Route::Help},
        {"apa fungsi jantung", Route::Help},
        {"semak\u00A0ADMIN", Route::AccessStatus},
        {"status administrator", Route::AccessStatus},
        {"PS> Get-Process", Route::PowerShell, "Get-Process"},
        {"jalankan arahan powershell: Get-Date ", Route::PowerShell, "Get-Date"},
        {"Run CMD - dir /b", Route::Cmd, "dir /b"},
        // Shell text pasted over several lines is taken whole; every other row sees its first line.
        {"jalankan cmd: echo satu\necho dua\r\necho tiga\n", Route::Cmd, "echo satu\necho dua\r\necho tiga"},
        {"PowerShell:\n  Get-Date\n  Get-Process ", Route::PowerShell, "Get-Date\n  Get-Process"},
        {"tutup Chrome\nNotepad", Route::CloseApp, "Chrome"},
        {"buat folder Projek\nBaru", Route::CreateFolder, "Projek"},
        {"buka YouTube di Chrome", Route::OpenInBrowser, "YouTube", "Chrome"},
        {"Open gmail with Microsoft Edge", Route::OpenInBrowser, "gmail", "Microsoft Edge"},
        {"mainkan lagu Bunga Raya di YouTube", Route::PlayVideo, "Bunga Raya"},
        {"play music  Jazz ", Route::PlayVideo, "Jazz"},
        {"carikan video Kucing on youtube", Route::VideoSearch, "Kucing"},
        {"Search resepi di YouTube", Route::VideoSearch, "resepi"},
        {"buka nota.txt", Route::Open, "nota.txt"},
        {"lancarkan  Kalkulator ", Route::Open, "Kalkulator"},
        {"bu\u212Aa notepad", Route::Open, "notepad"}, // KELVIN SIGN matches k without regard to case
        {"tutup Chrome", Route::CloseApp, "Chrome"},
        {"close  Notepad ", Route::CloseApp, "Notepad"},
        {"tutup komputer", Route::Shutdown},
        {"TUTUP PC", Route::Shutdown},
        {"STATUS SISTEM", Route::SystemStatus},
        {"penggunaan cpu\u2014sekarang", Route::SystemStatus},
        {"status\u2014sistem", Route::SystemStatus},
        {"statusnya sistem", Route::None},
        {"tolong ambil screenshotnya", Route::Screenshot},
        {"xtangkap layar", Route::Screenshot},
        {"cari di web cuaca esok", Route::WebSearch, "cuaca esok"},
        {"Searchkan google Nasi Lemak ", Route::WebSearch, "Nasi Lemak "},
        {"cari fail laporan", Route::FileSearch, "laporan"},
        {"buat folder Projek Baru", Route::CreateFolder, "Projek Baru"},
        {"cipta satu fail nota.txt", Route::CreateFile, "nota.txt"},
        {"salin fail a.txt ke Documents", Route::Copy, "a.txt", "Documents"},
        {"pindahkan b.txt to c", Route::Move, "b.txt", "c"},
        {"tukar nama fail lama.txt kepada baru.txt ", Route::Rename, "lama.txt", "baru.txt"},
        {"padam fail sementara.txt", Route::Recycle, "sementara.txt"},
        {"batal shutdown", Route::CancelShutdown},
        {"batalkan shutdown", Route::Shutdown},
        {"shutdown dalam 10 minit", Route::Shutdown, "", "", "10"},
        {"shutdown 5", Route::Shutdown},
        {"matikan pc selepas 15 minutes", Route::Shutdown, "", "", "15"},
        {"shutdown dalam \u0665 minit", Route::Shutdown, "", "", "5"},
        {"shutdown dalam 99999999999999 minit", Route::Shutdown, "", "", "99999999999999"},
        {"restart dalam 3 minit", Route::Restart, "", "", "3"},
        {"mulakan semula", Route::Restart},
        {"tolong kunci laptop", Route::Lock},
        {"lock komputerku", Route::None},
        {"senyap", Route::Mute},
        {"tolong naikkan sikit suara", Route::VolumeUp},
        {"kurangkan bunyi", Route::None},
        {"perlahankan volume", Route::VolumeDown},
        {"apakah punca perubahan iklim di Asia Tenggara", Route::None},
        {"roti dan mentega", Route::None},
    };
    for (const auto &c : cases) {
        // Takes the folded text first and the typed text second. The expected arguments are in the
        // typed form, capitals included, so a capture returned from the folded text would fail.
        const auto d = orva::decide_route(orva::text::fold(c.typed), c.typed);
        // Compared as ints so that a failure prints plain numbers; the typed line added to the
        // message tells which sample it was.
        EXPECT_EQ(static_cast<int>(d.route), static_cast<int>(c.route)) << c.typed;
        EXPECT_EQ(d.first, c.first) << c.typed;
        EXPECT_EQ(d.second, c.second) << c.typed;
        EXPECT_EQ(d.minutes, c.minutes) << c.typed;
    }
}

// Cuts at any single character of separators, not at the whole string: "a b|c" with "| " gives
// "a", "b" and "c". An empty list gives no parts, two separators in a row give an empty part, and
// one at the very end adds nothing. The parts are views into list, so its text must outlive them.
std::vector<std::string_view> split(std::string_view list, std::string_view separators) {
    std::vector<std::string_view> parts;
    while (!list.empty()) {
        // With no separator left, find_first_of returns npos, and the clamp turns that into the
        // rest of the list.
        const auto end = std::min(list.find_first_of(separators), list.size());
        parts.push_back(list.substr(0, end));
        // Skips the separator too, but not past the end. For "ab" the end is 2, and 2 + 1 is
        // clamped back to 2, which empties the list and ends the loop.
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return parts;
}

// A word test that names a word its pattern lacks would turn away commands the pattern takes.
TEST(RouteTable, EveryPrefilterWordOccursInItsRowsPattern) {
    for (const auto &row : orva::route_rows()) {
        const auto number = static_cast<int>(row.route);
        // These rows are checked for their reply instead, and the pattern and word checks below
        // are skipped for them.
        if (row.match == orva::RouteMatch::Reply) {
            EXPECT_NE(row.reply, nullptr) << "row " << number;
            continue;
        }
        // Stops the whole test, since searching an empty pattern would only add one failure for
        // each word.
        ASSERT_FALSE(row.pattern.empty()) << "row " << number;
        // Entries of starts and holds are cut at "|" only, so a phrase with spaces must occur
        // whole in the pattern. The groups in words are cut at spaces as well, so there each word
        // is looked for alone.
        std::vector<std::string_view> words = split(row.starts, "|");
        for (auto text : split(row.holds, "|"))
            words.push_back(text);
        for (auto group : row.words)
            for (auto word : split(group, "| "))
                words.push_back(word);
        // This is a plain search in the pattern's source, not a match. A word the pattern spells
        // with an optional letter or a character class is reported although the pattern would take
        // it: "color" is not found in "colou?r".
        for (auto word : words)
            EXPECT_NE(row.pattern.find(word), std::string_view::npos)
                << "row " << number << ": \"" << word << "\" is not in " << row.pattern;
    }
}

TEST(RouteTable, RowsAreAuditedUnderTheirNamesAndTiers) {
    // An empty audit or tier stands for a row that has none. Names parted by "|" are alternatives,
    // of which audit_name picks one by position.
    struct Expected {
        Route route;
        std::string_view audit, tier;
    };
    // Confirmed rows are audited "critical" when the user confirms them.
    const Expected expected[] = {
        {Route::Greeting, "", ""},
        {Route::Social, "", ""},
        {Route::Help, "", ""},
        {Route::AccessStatus, "access_status", "safe"},
        {Route::PowerShell, "run_powershell", "critical"},
        {Route::Cmd, "run_cmd", "critical"},
        {Route::OpenInBrowser, "open_in_browser", "safe"},
        {Route::PlayVideo, "youtube_play", "safe"},
        {Route::VideoSearch, "youtube_search", "safe"},
        {Route::Open, "open_website|open_path|open_app", "safe"},
        {Route::CloseApp, "close_app", "critical"},
        {Route::SystemStatus, "system_status", "safe"},
        {Route::Screenshot, "screenshot", "safe"},
        {Route::WebSearch, "web_search", "safe"},
        {Route::FileSearch, "search_files", "safe"},
        {Route::CreateFolder, "create_folder", "safe"},
        {Route::CreateFile, "create_file", "safe"},
        {Route::Copy, "copy_path", "sensitive"},
        {Route::Move, "move_path", "critical"},
        {Route::Rename, "rename_path", "critical"},
        {Route::Recycle, "recycle", "critical"},
        {Route::CancelShutdown, "cancel_shutdown", "safe"},
        {Route::Shutdown, "shutdown", "critical"},
        {Route::Restart, "restart", "critical"},
        {Route::Lock, "lock_pc", "critical"},
        {Route::Mute, "volume_mute", "safe"},
        {Route::VolumeUp, "volume_up", "safe"},
        {Route::VolumeDown, "volume_down", "safe"},
        {Route::Undo, "undo_action", "sensitive"},
        {Route::UndoHistory, "", ""},
    };
    const auto rows = orva::route_rows();
    // Must stop the test on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto number = static_cast<int>(expected[i].route);
        EXPECT_EQ(static_cast<int>(rows[i].route), number);
        EXPECT_EQ(rows[i].audit, expected[i].audit) << "row " << number;
        // The tier is optional and is read only when present; a row without one compares as the
        // empty string.
        EXPECT_EQ(rows[i].tier ? orva::risk_key(*rows[i].tier) : "", expected[i].tier) << "row " << number;
        // Compares addresses, so looking a route up must give the very row in the table, not an
        // equal one elsewhere.
        EXPECT_EQ(&orva::route_row(expected[i].route), &rows[i]) << "row " << number;
    }
    const auto &open = orva::route_row(Route::Open);
    // Positions count from 0 in "open_website|open_path|open_app", so 2 is the last name.
    EXPECT_EQ(open.audit_name(0), "open_website");
    EXPECT_EQ(open.audit_name(2), "open_app");
}

} // namespace
