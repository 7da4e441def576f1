// Answers that arrive in pieces, and a stop in the middle of one, through the whole engine.
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "orva/text/utf8.hpp"
#include "tests/integration/answer/answer_fixture.hpp"

namespace orva::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string PARAGRAPHS = "Kuala Lumpur ialah ibu negara Malaysia.\n\n"
                               "Ia terletak di Lembah Klang.\n\n"
                               "Bandar ini diasaskan pada 1857 sebagai pekan perlombongan bijih timah.\n\n"
                               "Menara Berkembar Petronas berada di sini.\n\n"
                               "Putrajaya ialah pusat pentadbiran kerajaan persekutuan.";

// What the listeners saw of one line: the pieces with when they came, and when it finished.
struct Seen {
    std::mutex lock;
    std::vector<std::pair<std::string, Clock::time_point>> pieces;
    std::optional<Clock::time_point> finished;

    std::string text() {
        const std::lock_guard guard(lock);
        std::string joined;
        for (const auto &piece : pieces)
            joined += piece.first;
        return joined;
    }
    std::size_t count() {
        const std::lock_guard guard(lock);
        return pieces.size();
    }
};

class StreamingAnswer : public AnswerFixture {
  protected:
    Seen seen;

    void watch() {
        core->subscribe([this](const EngineEvent &event) {
            const std::lock_guard guard(seen.lock);
            if (event.kind == EngineEvent::Kind::partial)
                seen.pieces.emplace_back(event.text, Clock::now());
            else if (event.kind == EngineEvent::Kind::finished)
                seen.finished = Clock::now();
        });
    }
    // Waits until `count` pieces have been seen.
    bool wait_for_pieces(std::size_t count, std::chrono::milliseconds limit) {
        for (const auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(5ms))
            if (seen.count() >= count)
                return true;
        return false;
    }
    std::string stored_reply() const { return core->recent_messages(1).back().content; }
};

// The cloud's answer is shown as it is written, and the reply in the end is exactly the one the
// same service answers give without streaming, sources block and all.
TEST_F(StreamingAnswer, ACloudAnswerArrivesInPiecesAndEndsAsTheWholeReply) {
    set_key();
    gemini.reply({{PARAGRAPHS, {{"https://ms.wikipedia.org/wiki/Kuala_Lumpur", "Kuala Lumpur"}}}});
    gemini.pace({.first = 300ms, .characters = 12, .every = 40ms, .write_bytes = 5});
    start();
    watch();
    const auto whole = GoogleAIClient(std::string(GoogleAIClient::DEFAULT_MODEL), gemini.origin() + GeminiFake::PATH)
                           .answer("apakah ibu negara Malaysia?");

    const auto reply = core->handle("apakah ibu negara Malaysia?");
    EXPECT_EQ(reply.text, whole);
    EXPECT_EQ(stored_reply(), whole);
    EXPECT_EQ(reply.provider, Provider::google);
    ASSERT_GT(seen.count(), 10u);
    EXPECT_TRUE(whole.starts_with(std::string(text::trim(seen.text()))));
    // The first piece was shown as it came, long before the answer ended.
    EXPECT_GT(*seen.finished - seen.pieces.front().second, 500ms);
    EXPECT_LT(seen.pieces.front().second, *seen.finished);
}

// A local answer grounded by the English encyclopedia is translated back: its English pieces
// are never shown, only the Malay reply.
TEST_F(StreamingAnswer, ATranslatedLocalAnswerShowsNoEnglishPieces) {
    translations({{"siapakah pengasas Melaka", "Who founded Malacca?"},
                  {"Parameswara founded Malacca.", "Parameswara mengasaskan Melaka."}});
    en.articles({{"Parameswara (king)", "founder", 501, "Parameswara founded Malacca around 1400."}});
    ollama.chat_reply("Parameswara founded Malacca.");
    ollama.pace({.first = 100ms, .characters = 4, .every = 10ms});
    start();
    watch();
    const auto reply = core->handle("siapakah pengasas Melaka");
    EXPECT_TRUE(reply.text.starts_with("Parameswara mengasaskan Melaka.\n\nSumber: Wikipedia English")) << reply.text;
    EXPECT_EQ(seen.count(), 0u);
}

// A local answer in Malay is shown as it is written.
TEST_F(StreamingAnswer, AMalayLocalAnswerArrivesInPieces) {
    ollama.chat_reply("Ia diasaskan sekitar 1400 oleh Parameswara.");
    ollama.pace({.first = 100ms, .characters = 5, .every = 10ms});
    start();
    watch();
    const auto reply = core->handle("ceritakan sesuatu yang lucu");
    EXPECT_EQ(reply.text, "Ia diasaskan sekitar 1400 oleh Parameswara.");
    EXPECT_GT(seen.count(), 3u);
    EXPECT_EQ(seen.text(), reply.text);
}

// Stopped two seconds into a slow answer: the request's connection is closed at once, what was
// shown stays, marked, and the next line runs straight away.
TEST_F(StreamingAnswer, AStopKeepsWhatWasShownAndClosesTheRequest) {
    set_key();
    gemini.reply_text(PARAGRAPHS);
    gemini.pace({.first = 200ms, .characters = 8, .every = 150ms});
    start();
    watch();
    // The line runs on this thread, as at a terminal; the stop comes from another, as the
    // window's and the terminal's do.
    std::optional<Clock::time_point> stopped_at;
    std::thread stopper([&] {
        if (!wait_for_pieces(5, 10s))
            return;
        stopped_at = Clock::now();
        core->stop();
    });
    const auto reply = core->handle("apakah ibu negara Malaysia?");
    const auto returned = Clock::now();
    stopper.join();
    ASSERT_TRUE(stopped_at);
    EXPECT_LT(returned - *stopped_at, 200ms);
    const auto hung_up = gemini.wait_for_hang_up(0, 2s);
    ASSERT_TRUE(hung_up);
    EXPECT_LT(*hung_up - *stopped_at, 200ms);

    EXPECT_TRUE(reply.text.ends_with(" (dihentikan)")) << reply.text;
    EXPECT_TRUE(reply.text.starts_with(std::string(text::trim(seen.text())))) << reply.text;
    EXPECT_TRUE(PARAGRAPHS.starts_with(reply.text.substr(0, reply.text.size() - 13)));
    EXPECT_EQ(stored_reply(), reply.text);
    EXPECT_EQ(core->handle("2 + 3").text.find("dihentikan"), std::string::npos);
}

// A cloud that never answers: the stop ends the wait at once, not at the 90-second limit.
TEST_F(StreamingAnswer, AStopEndsTheWaitForAServiceThatNeverAnswers) {
    set_key();
    gemini.reply_text(PARAGRAPHS);
    gemini.pace({.never = true});
    start();
    Clock::time_point stopped_at;
    std::thread stopper([&] {
        std::this_thread::sleep_for(500ms);
        stopped_at = Clock::now();
        core->stop();
    });
    const auto reply = core->handle("apakah ibu negara Malaysia?");
    const auto returned = Clock::now();
    stopper.join();
    EXPECT_LT(returned - stopped_at, 200ms);
    EXPECT_EQ(reply.text, "Jawapan dihentikan oleh pengguna.");
    // The local model is not asked after a stop.
    EXPECT_TRUE(chat_bodies().empty());
}

} // namespace
} // namespace orva::test
