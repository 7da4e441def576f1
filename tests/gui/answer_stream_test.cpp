// Answers as they are written: the reply grows piece by piece and the final reply takes its
// place, the chat keeps where the user scrolled to, a line can be stopped at any moment, and
// lines sent meanwhile wait their turn.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextTable>

#include <cstdio>
#include <mutex>
#include <optional>
#include <set>

#include "orva/ui/texts.hpp"
#include "window_fixture.hpp"

// Failures show the texts, not their bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace orva::test {
namespace {

using namespace std::chrono_literals;

class AnswerStreamTest : public WindowTest {
  protected:
    // The text of the newest message, as it is drawn.
    QString newest_text() const { return app->chat->messages().back().text; }

    // Runs the window until `done`, noting every text the newest message had meanwhile.
    std::vector<QString> watch_until(const std::function<bool()> &done, int timeout_ms = 10000) {
        std::vector<QString> seen;
        QElapsedTimer watch;
        watch.start();
        for (bool finished = false; !finished && watch.elapsed() < timeout_ms;) {
            finished = done();
            if (seen.empty() || seen.back() != newest_text())
                seen.push_back(newest_text());
            QTest::qWait(5);
        }
        return seen;
    }

    // The top of the newest message's first line, in the chat's scroll coordinates.
    int newest_message_top() const {
        const int index = static_cast<int>(app->chat->messages().size()) - 1;
        for (auto block = app->chat->document()->begin(); block.isValid(); block = block.next())
            if (block.blockFormat().property(CHAT_MESSAGE_PROPERTY).toInt() == index)
                return static_cast<int>(app->chat->document()->documentLayout()->blockBoundingRect(block).top());
        return -1;
    }

    std::string speech_added() const {
        std::string added;
        for (const auto &call : speech_calls)
            if (call.starts_with("add:"))
                added += call.substr(4);
        return added;
    }
};

TEST_F(AnswerStreamTest, TheReplyGrowsWithEachPieceAndTheFinalReplyTakesItsPlace) {
    struct Case {
        const char *name;
        std::vector<std::string> pieces;
        std::string final_reply;
        std::vector<std::string> speech;
        // Tables drawn in the whole log once the final reply is in: none of the partial's are left.
        int tables = 0;
    };
    const Case cases[] = {
        // A cloud answer: its final adds a sources block to what was written.
        {"pieces",
         {"Kuala Lumpur ", "ialah ibu negara ", "Malaysia."},
         "Kuala Lumpur ialah ibu negara Malaysia.\n\nSumber: https://ms.wikipedia.org/wiki/Kuala_Lumpur",
         {"begin", "finish:Kuala Lumpur ialah ibu negara Malaysia.\n\nSumber: "
                   "https://ms.wikipedia.org/wiki/Kuala_Lumpur"}},
        // A translated answer comes whole.
        {"whole", {}, "Selamat pagi.", {"say:Selamat pagi."}},
        {"table",
         {"| Negeri | Ibu negeri |\n", "|---|---|\n", "| Johor | Johor Bahru |\n"},
         "| Negeri | Ibu negeri |\n|---|---|\n| Johor | Johor Bahru |\n| Kedah | Alor Setar |",
         {"begin", "finish:| Negeri | Ibu negeri |\n|---|---|\n| Johor | Johor Bahru |\n| Kedah | Alor Setar |"},
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        speech_calls.clear();
        const auto replies_before = app->chat->messages().size();
        core->pieces = c.pieces;
        core->piece_interval = 150ms;
        core->delay = 150ms;
        core->provider = Provider::google;
        core->set_reply(c.final_reply);
        type_and_enter(QStringLiteral("apa ibu negara Malaysia"));
        std::vector<QString> statuses;
        const auto seen = watch_until([&] {
            statuses.push_back(app->status_label->text());
            return !app->busy;
        });
        ASSERT_FALSE(app->busy);

        // Each piece showed before the next came, in one reply that grew.
        std::vector<QString> expected{QStringLiteral("apa ibu negara Malaysia")};
        std::string written;
        for (const auto &piece : c.pieces) {
            written += piece;
            expected.push_back(QString::fromStdString(written));
        }
        expected.push_back(QString::fromStdString(c.final_reply));
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(app->chat->messages().size(), replies_before + 2) << "one user line, one reply";
        EXPECT_EQ(app->chat->messages().back().text, QString::fromStdString(c.final_reply));
        EXPECT_TRUE(app->chat->messages().back().markdown);
        std::set<QTextTable *> tables;
        for (auto block = app->chat->document()->begin(); block.isValid(); block = block.next())
            if (auto *table = QTextCursor(block).currentTable())
                tables.insert(table);
        EXPECT_EQ(tables.size(), static_cast<std::size_t>(c.tables));
        EXPECT_EQ(last_block().first, QStringLiteral("body"));
        // Busy until the final reply: the status never went back to ready in between.
        statuses.pop_back();
        for (const auto &status : statuses)
            EXPECT_TRUE(status.startsWith(QString::fromUtf8(STATUS_PROCESSING))) << status.toStdString();

        // The voice took the pieces as they came, then the final text.
        std::vector<std::string> calls;
        for (const auto &call : speech_calls)
            if (!call.starts_with("add:"))
                calls.push_back(call);
        EXPECT_EQ(calls, c.speech);
        EXPECT_EQ(speech_added(), written);
    }
}

TEST_F(AnswerStreamTest, TheChatKeepsItsPlaceWhenScrolledUpAndALongAnswerOpensAtItsStart) {
    for (int i = 0; i < 30; ++i)
        app->_append_message(AUTHOR_SYSTEM, "Mesej lama " + std::to_string(i));
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("Baris jawapan " + std::to_string(i) + ".\n\n");
    core->provider = Provider::google;
    core->piece_interval = 40ms;
    auto *bar = app->chat->verticalScrollBar();

    // Left alone, the chat follows the answer down to its first line and no further.
    core->pieces = lines;
    type_and_enter(QStringLiteral("senarai panjang"));
    ASSERT_TRUE(wait_until_ready());
    EXPECT_LT(bar->value(), bar->maximum()) << "the answer opened at its end";
    EXPECT_EQ(bar->value(), newest_message_top());

    // Scrolled up while it is written, the chat stays where the user put it.
    type_and_enter(QStringLiteral("senarai panjang lagi"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest_text().contains(QStringLiteral("Baris jawapan 2.")); }, 5000));
    bar->setValue(100);
    std::vector<int> positions;
    watch_until([&] {
        positions.push_back(bar->value());
        return !app->busy;
    });
    ASSERT_FALSE(app->busy);
    positions.push_back(bar->value());
    for (int position : positions)
        EXPECT_EQ(position, 100);
}

TEST_F(AnswerStreamTest, EscTheStopButtonAndTheStopWordsStopTheLineAndTheEntryStaysOpen) {
    struct Case {
        const char *name;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"Esc", [this] { QTest::keyClick(app->entry, Qt::Key_Escape); }},
        {"Henti", [this] { QTest::mouseClick(app->stop_button, Qt::LeftButton); }},
        {"berhenti", [this] { type_and_enter(QStringLiteral("berhenti")); }},
        {"STOP", [this] { type_and_enter(QStringLiteral("  STOP ")); }},
    };
    core->provider = Provider::google;
    core->pieces = {"Separuh jawapan."};
    core->set_never_answer(true);
    std::size_t sent = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        speech_calls.clear();
        const int stops = core->stops;
        type_and_enter(QStringLiteral("ceritakan kisah panjang"));
        ++sent;
        ASSERT_TRUE(QTest::qWaitFor([&] { return newest_text() == QStringLiteral("Separuh jawapan."); }, 5000));
        EXPECT_TRUE(app->stop_button->isVisible());

        c.stop();
        EXPECT_EQ(core->stops, stops + 1);
        EXPECT_NE(std::find(speech_calls.begin(), speech_calls.end(), "stop"), speech_calls.end());
        // The entry takes the next line at once; it is not sent until the user sends it.
        EXPECT_FALSE(app->stop_button->isVisible());
        EXPECT_TRUE(app->send_button->isEnabled());
        QTest::keyClicks(app->entry, QStringLiteral("hai"));
        EXPECT_EQ(app->entry->text(), QStringLiteral("hai"));
        app->entry->clear();

        ASSERT_TRUE(wait_until_ready());
        EXPECT_EQ(newest_text(), QStringLiteral("Separuh jawapan. (dihentikan)"));
        EXPECT_EQ(core->lines().size(), sent) << "the stop word went to the engine";
        // What was stopped is not spoken to its end.
        for (const auto &call : speech_calls)
            EXPECT_FALSE(call.starts_with("finish:") || call.starts_with("say:")) << call;
    }

    // With nothing running, Esc still quiets a reply being spoken.
    speech_calls.clear();
    QTest::keyClick(app->entry, Qt::Key_Escape);
    EXPECT_EQ(speech_calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(core->stops, static_cast<int>(std::size(cases)));
}

TEST_F(AnswerStreamTest, AStopDropsTheWaitingLinesAndSaysSoAndALineSentAfterItRuns) {
    core->pieces = {"Sedang menulis."};
    core->set_never_answer(true);
    type_and_enter(QStringLiteral("soalan pertama"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest_text() == QStringLiteral("Sedang menulis."); }, 5000));
    type_and_enter(QStringLiteral("buka kalkulator"));
    type_and_enter(QStringLiteral("status sistem"));
    EXPECT_TRUE(app->waiting_label->isVisible());
    EXPECT_EQ(app->waiting_label->text(),
              QString::fromUtf8("MENUNGGU \u2022 buka kalkulator\nMENUNGGU \u2022 status sistem"));

    core->set_never_answer(false);
    QTest::keyClick(app->entry, Qt::Key_Escape);
    EXPECT_FALSE(app->waiting_label->isVisible());
    EXPECT_EQ(newest_text(),
              QString::fromUtf8("Arahan yang menunggu tidak dijalankan: buka kalkulator; status sistem"));
    // Sent right after the stop, before the stopped line has returned: it waits, then runs.
    core->pieces = {};
    type_and_enter(QStringLiteral("hai orva"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return core->lines().size() == 2 && !app->busy; }, 10000));
    EXPECT_EQ(core->lines(), (std::vector<std::string>{"soalan pertama", "hai orva"}));

    // The stopped reply took the place of its pieces, above the notice.
    std::vector<QString> texts;
    for (const auto &message : app->chat->messages())
        texts.push_back(message.text);
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(std::vector<QString>(texts.end() - 5, texts.end()),
              (std::vector<QString>{QStringLiteral("soalan pertama"), QStringLiteral("Sedang menulis. (dihentikan)"),
                                    QString::fromUtf8("Arahan yang menunggu tidak dijalankan: buka kalkulator; "
                                                      "status sistem"),
                                    QStringLiteral("hai orva"), QStringLiteral("balas: hai orva")}));
}

} // namespace
} // namespace orva::test

namespace orva::test {
namespace {

// Each piece's way from the engine's thread into the chat's document, timed and printed for
// bench/window_streaming; the test itself only checks that every piece got there.
TEST_F(AnswerStreamTest, EachPieceReachesTheChatAndItsDelayIsPrinted) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> pieces;
    for (int i = 0; i < 20; ++i)
        pieces.push_back("kata" + std::to_string(i) + " ");
    std::mutex lock;
    std::vector<Clock::time_point> sent;
    core->subscribe([&](const EngineEvent &event) {
        if (event.kind != EngineEvent::Kind::partial)
            return;
        const std::lock_guard guard(lock);
        sent.push_back(Clock::now());
    });
    core->pieces = pieces;
    core->piece_interval = 40ms;
    core->provider = Provider::google;
    type_and_enter(QStringLiteral("tulis dua puluh perkataan"));

    std::string written;
    std::size_t next = 0;
    const auto deadline = Clock::now() + 10s;
    while (next < pieces.size() && Clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::optional<Clock::time_point> sent_at;
        {
            const std::lock_guard guard(lock);
            if (next < sent.size())
                sent_at = sent[next];
        }
        if (!sent_at)
            continue;
        if (!app->chat->document()->toPlainText().contains(QString::fromStdString(written + pieces[next]).trimmed()))
            continue;
        const auto delay = std::chrono::duration<double, std::milli>(Clock::now() - *sent_at).count();
        std::printf("figure: piece to chat: %.2f ms\n", delay);
        written += pieces[next++];
    }
    EXPECT_EQ(next, pieces.size());
    watch_until([&] { return !app->busy; });
}

} // namespace
} // namespace orva::test
