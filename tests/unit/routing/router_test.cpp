/*
 * Checks how Router sorts the target of an open command into website, existing path, application
 * or power program, and that its decide and split_commands give the expected route, arguments and
 * pieces.
 */
#include <gtest/gtest.h>

#include "orva/core/routing/router.hpp"
#include "orva/text/path.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using orva::OpenTarget;
using Kind = OpenTarget::Kind;

// "buka X" is decided once: a known site or typed address, then a file or folder that exists,
// then anything shaped like a domain, else an application; power programs are never opened.
TEST(Router, OpenTargetDecidesSiteFileOrApplication) {
    // A real file is needed, as the path kind depends on what exists on disk: the missing
    // tiada.txt beside it counts as an application.
    orva::test::TempDir dir{"orva-router"};
    orva::test::write_file(dir / "nota.txt", "isi");
    const orva::WindowsActions actions;
    const orva::Router router(actions);
    const auto existing = orva::text::utf8(dir / "nota.txt");
    struct Case {
        std::string target;
        Kind kind;
    };
    // A space keeps "contoh.com lain" from being taken as a domain. The last sample ends in a dot
    // and a space, which Windows drops from file names, so it must still be recognised as
    // shutdown.
    const Case cases[] = {
        {"youtube", Kind::website},
        {"HTTPS://Contoh.com/a", Kind::website},
        {"berita-yang-tiada-di-sini.my", Kind::website},
        {"contoh.com lain", Kind::app},
        {existing, Kind::path},
        {orva::text::utf8(dir / "tiada.txt"), Kind::app},
        {"kalkulator", Kind::app},
        {"shutdown.exe", Kind::power_program},
        {"C:\\Windows\\System32\\shutdown. ", Kind::power_program},
    };
    for (const auto &c : cases) {
        const auto decided = router.open_target(c.target);
        EXPECT_EQ(decided.kind, c.kind) << c.target;
        if (c.kind == Kind::path) {
            EXPECT_EQ(decided.path, dir / "nota.txt");
        }
    }
}

TEST(Router, DecisionsComeFromTheTable) {
    const orva::WindowsActions actions;
    const orva::Router router(actions);
    const auto d = router.decide("salin a.txt ke b", "salin a.txt ke b");
    EXPECT_EQ(d.route, orva::Route::Copy);
    EXPECT_EQ(d.first, "a.txt");
    EXPECT_EQ(d.second, "b");
    EXPECT_EQ(router.decide("siapa pengasas melaka", "siapa pengasas melaka").route, orva::Route::None);
    // The joining word "dan" is dropped together with the spaces around it.
    EXPECT_EQ(orva::Router::split_commands("buka notepad dan tutup chrome"),
              (std::vector<std::string>{"buka notepad", "tutup chrome"}));
}

} // namespace
