/*
 * Runs typed lines through the routing function and checks the route chosen and the arguments cut
 * out of the line. Each line is passed twice, folded and as typed: the folded form serves for
 * matching, while the arguments keep the user's capitals. Nothing is executed, so lines that shut
 * down or delete can be tested freely.
 */
#include <gtest/gtest.h>

#include "orva/core/route_table.hpp"
#include "orva/text/utf8.hpp"

namespace {

using orva::Route;

struct Case {
    const char *typed;
    Route route;
    // The defaults stand for a route without arguments, so a row that names only its route also
    // checks that nothing was extracted.
    const char *first = "";
    const char *second = "";
    // Kept as digits in a string, so "99999999999999" passes through whole and cannot overflow
    // here.
    std::string minutes = "0";
};

// One table over every row, including the lines where a cheap word test in front of a row's
// pattern could go wrong: other separators, letters that fold to ASCII, words inside words.
TEST(RouteTable, EachRowTakesItsCommands) {
    // Many lines could fit several rows, and the entries fix which one wins: "tutup komputer"
    // shuts down while "tutup Chrome" closes an application, and "buka YouTube di Chrome" picks a
    // browser while "buka nota.txt" simply opens. Small differences matter too: "batal shutdown"
    // cancels but "batalkan shutdown" still shuts down, and "shutdown 5" has no unit, so its
    // minutes stay "0". Digits of other scripts are turned into ASCII, as U+0665 becomes "5".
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
        // Both arguments must come from the same line, the folded one first.
        const auto d = orva::decide_route(orva::text::fold(c.typed), c.typed);
        // The casts let a failure print plain route numbers next to the typed line.
        EXPECT_EQ(static_cast<int>(d.route), static_cast<int>(c.route)) << c.typed;
        EXPECT_EQ(d.first, c.first) << c.typed;
        EXPECT_EQ(d.second, c.second) << c.typed;
        EXPECT_EQ(d.minutes, c.minutes) << c.typed;
    }
}

} // namespace
