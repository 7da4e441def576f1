/*
 * Runs typed lines through ORVACore to check how they are cut into commands and how the answers
 * are put together. The splitter is called directly, as a static function, with a table of lines.
 * The later tests go through handle(), where splitting, case folding and the numbering of replies
 * act together.
 */
#include <gtest/gtest.h>

#include "tests/unit/core/core_fixture.hpp"

namespace {

using orva::ORVACore;
using orva::test::CoreTest;
using List = std::vector<std::string>;

// "dan" splits only before an action verb that stands as a whole word, so "buka a dan bukanya"
// stays in one piece. A bare "kemudian" comes back as itself, while ",, kemudian ,," yields an
// empty list.
TEST(Splitting, ConnectorsAndActionVerbs) {
    struct Case {
        const char *line;
        List commands;
    };
    const Case cases[] = {
        {"buka notepad dan tutup chrome", {"buka notepad", "tutup chrome"}},
        {"roti dan mentega", {"roti dan mentega"}},
        {"apa berlaku kemudian dia pergi", {"apa berlaku", "dia pergi"}},
        {"a KEMUDIAN b Then c", {"a", "b", "c"}},
        {"a selepas itu b after that c", {"a", "b", "c"}},
        // A strong connector wins: "dan" is then left alone.
        {"buka a dan buka b kemudian c", {"buka a dan buka b", "c"}},
        {"buka a dan bukanya", {"buka a dan bukanya"}},
        {"buka a dan  Tukar nama b kepada c", {"buka a", "Tukar nama b kepada c"}},
        {" , a , kemudian ,, ", {"a"}},
        {",, kemudian ,,", {}},
        {"kemudian", {"kemudian"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ORVACore::_split_commands(c.line), c.commands) << c.line;
    }
}

TEST_F(CoreTest, SequencesAreNumberedAndFoldedPerCommand) {
    EXPECT_EQ(core->handle("hai kemudian TERIMA KASIH"), "1. Hai! Saya sedia membantu. Apa yang anda perlukan?\n"
                                                         "2. Sama-sama. Jika ada apa-apa lagi, terus beritahu saya.");
    // A lone command gets its answer without a number.
    EXPECT_EQ(core->handle("Bantuan"), ORVACore::help_text());
    EXPECT_EQ(core->handle("apa fungsi jantung"), ORVACore::help_text());
}

TEST_F(CoreTest, ALineOfOnlySeparatorsAsksForACommand) {
    EXPECT_EQ(core->handle(",, ,"), "Ya, sila beri arahan.");
}

} // namespace
