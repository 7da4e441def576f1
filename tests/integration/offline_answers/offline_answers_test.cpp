/*
 * Sends three Malay questions through one CLI run and checks the replies by position: a computed
 * sum, then two fixed facts that carry their sources.
 */
#include <gtest/gtest.h>

#include "tests/support/cli_runner.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// The real orva-cli answers arithmetic and fixed facts with no network and no model.
TEST(OfflineAnswers, ArithmeticAndTheGoldFactThroughTheTerminalFrontEnd) {
    orva::test::TempDir dir{"orva-offline"};
    const auto replies =
        orva::test::run_cli_json({dir / "project", dir / "data", {}},
                                 {"berapa 12 tambah 30?", "Apa itu XAU/USD?", "siapa perdana menteri ke-4?"});
    // Stops the test when a reply is lacking, since indexing past the end of the vector below
    // would be undefined.
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0], "Jawapannya ialah 42.");
    EXPECT_TRUE(replies[1].starts_with("XAU/USD ialah sebut harga emas berbanding dolar Amerika Syarikat."))
        << replies[1];
    // A blank line parts the answer from its sources: the names first, then one address a line.
    EXPECT_TRUE(replies[1].ends_with("\n\nSumber: ISO 4217 dan CME Group\n"
                                     "https://www.iso.org/iso-4217-currency-codes.html\nhttps://www.cmegroup.com/"))
        << replies[1];
    EXPECT_TRUE(replies[2].starts_with("Tun Dr. Mahathir bin Mohamad ialah Perdana Menteri Malaysia ke-4.\n\n"
                                       "Sumber: Pejabat Perdana Menteri Malaysia\n"))
        << replies[2];
}

} // namespace
