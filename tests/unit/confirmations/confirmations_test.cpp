/*
 * Exercises the holder of the single action that waits for a yes or no, on its own and without an
 * engine. Asking stores the action and returns the prompt, holding attaches the commands that were
 * to follow, and then either take hands both to the caller or withdraw drops both. The holder
 * never runs the action in this test; the caller does, after taking it.
 */
#include <gtest/gtest.h>

#include "orva/core/confirmations/confirmations.hpp"

namespace {

using orva::ActionResult;
using orva::Confirmations;
using Answer = Confirmations::Answer;

TEST(Confirmations, ARefusalAmongTheWordsWinsOverAYes) {
    // The words are given already folded. Punctuation around a word is ignored, and text with
    // neither a yes nor a no word is unclear, the empty string included.
    const struct {
        const char *folded;
        Answer answer;
    } cases[] = {
        {"sahkan", Answer::yes},
        {"ok, teruskan", Answer::yes},
        {"ya, batal", Answer::no},
        {"tidak", Answer::no},
        {"jangan buat", Answer::no},
        {"mungkin", Answer::unclear},
        {"okey-dokey", Answer::unclear},
        {"yes!!", Answer::yes},
        {"", Answer::unclear},
        // Whole words only: "tak" inside "takut" is not a refusal.
        {"takut", Answer::unclear},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Confirmations::read(c.folded), c.answer) << c.folded;
}

TEST(Confirmations, OneActionWaitsWithTheCommandsHeldBehindIt) {
    Confirmations confirmations;
    EXPECT_FALSE(confirmations.waiting());
    int runs = 0;
    EXPECT_EQ(confirmations.ask("Padam nota.txt?", "recycle",
                                [&] {
                                    ++runs;
                                    return ActionResult::ok("Dipadam.");
                                }),
              "PENGESAHAN DIPERLUKAN\nPadam nota.txt?\n" + std::string(orva::CONFIRM_TAIL));
    // Must come after ask, since the held commands belong to the action now waiting. The 2 and the
    // browser entry have to come back unchanged from take.
    confirmations.hold({{"buka notepad"}, 2, {{"browser", "firefox"}}});
    EXPECT_EQ(confirmations.reminder(), "Menunggu pengesahan: Padam nota.txt?\n" + std::string(orva::CONFIRM_TAIL));
    EXPECT_EQ(confirmations.pending()->audit_action, "recycle");

    auto taken = confirmations.take();
    EXPECT_FALSE(confirmations.waiting()) << "a taken action cannot run twice";
    EXPECT_EQ(runs, 0) << "taking is not running";
    // Only this call runs the action, through the callback that moved out with it.
    EXPECT_EQ(taken.action.callback().message, "Dipadam.");
    ASSERT_TRUE(taken.held);
    EXPECT_EQ(taken.held->next_number, 2);
    EXPECT_EQ(taken.held->context.at("browser"), "firefox");

    confirmations.ask("Lagi?", "run_cmd", [] { return ActionResult::ok(""); });
    confirmations.hold({{"x"}, 2, {}});
    confirmations.withdraw();
    EXPECT_FALSE(confirmations.waiting());
    // A second question after the withdrawal: had the held commands survived, they would attach
    // themselves to this unrelated action.
    confirmations.ask("Sekali lagi?", "run_cmd", [] { return ActionResult::ok(""); });
    EXPECT_FALSE(confirmations.take().held) << "withdrawn commands do not come back";
}

} // namespace
