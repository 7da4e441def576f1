/*
 * Runs short sessions through the engine and checks what a front end relies on besides the text:
 * the kind of each reply, the paths it names and the events sent to listeners. The steps share one
 * engine, so a line's outcome depends on the lines before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orva/text/path.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/unit/core/core_fixture.hpp"

namespace {

using orva::EngineEvent;
using orva::ReplyKind;
using orva::test::CoreTest;

// A line's kind follows from what it did, in the order a session goes: a confirmation asked,
// reminded and cancelled, a refusal, a failure, an answer.
TEST_F(CoreTest, EveryReplySaysWhatKindItIs) {
    // The file has to exist for the delete request to reach a confirmation; "tiada.txt" is never
    // created, so copying it is an error.
    orva::test::write_file(dir / "nota.txt", "isi");
    const auto at = [this](const char *name) { return orva::text::utf8(dir / name); };
    // The order carries meaning: "mungkin" is a confirmation only because the delete is waiting,
    // and "sahkan" is a refusal only because "batal" has just cleared it.
    const struct {
        std::string line;
        ReplyKind kind;
    } session[] = {
        {"bantuan", ReplyKind::answer},
        {"berapa 2 tambah 2", ReplyKind::answer},
        {"buat folder " + at("Baru"), ReplyKind::action},
        {"padam fail " + at("nota.txt"), ReplyKind::confirmation},
        {"mungkin", ReplyKind::confirmation},
        {"batal", ReplyKind::action},
        {"sahkan", ReplyKind::refusal},
        {"buka shutdown.exe", ReplyKind::refusal},
        {"padam fail /", ReplyKind::refusal},
        {"salin " + at("tiada.txt") + " ke " + at("Baru"), ReplyKind::error},
        {"siapa pencipta telefon", ReplyKind::error},
    };
    for (const auto &step : session)
        EXPECT_EQ(orva::reply_kind_key(core->handle(step.line).kind), orva::reply_kind_key(step.kind)) << step.line;

    const auto made = core->handle("buat folder " + at("Lain"));
    EXPECT_EQ(made.paths, std::vector<std::string>{at("Lain")});
    EXPECT_EQ(made.provider, orva::Provider::none);
    EXPECT_FALSE(core->handle("bantuan").other_paths_are_links);
}

TEST_F(CoreTest, ListenersSeeALineStartAskAndFinish) {
    std::vector<std::string> seen;
    // The lambda writes into the local list by reference, so each event lands there in the order
    // it was sent.
    core->subscribe([&seen](const EngineEvent &event) {
        std::string text(orva::event_key(event.kind));
        if (event.kind == EngineEvent::Kind::asking)
            text += ":" + std::string(orva::source_key(event.source));
        seen.push_back(text);
    });
    core->handle("berapa 2 tambah 2");
    // Arithmetic is answered without asking any source, so no asking event comes between the two.
    EXPECT_THAT(seen, ::testing::ElementsAre("started", "finished"));
    seen.clear();
    core->handle("   ");
    EXPECT_TRUE(seen.empty()) << "an empty line is no line";
    core->handle("siapa pencipta telefon");
    EXPECT_THAT(seen, ::testing::ElementsAre("started", "asking:local_model", "finished"));
}

} // namespace
