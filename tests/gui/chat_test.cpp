// The chat log: wrapping, the conversation shown again after a restart, links and copying.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTextLayout>

#include "orva/database/database.hpp"
#include "tests/support/manual_clock.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

// The reply is one paragraph of 8 + 300 + 6 = 314 characters. Its long word holds no space, so
// wrapping at spaces alone would leave a line wider than the view.
TEST_F(WindowTest, AWordLongerThanTheLineIsBrokenAndNothingIsCutOff) {
    const QString word = QStringLiteral("https://contoh.my/") + QString(282, QLatin1Char('a'));
    ASSERT_EQ(word.size(), 300);
    core->set_reply(("Alamat: " + word + " tamat").toStdString());
    type_and_enter(QStringLiteral("alamat panjang"));
    ASSERT_TRUE(wait_until_ready());

    // A visible bar with no range is accepted; what fails is one that can really be scrolled
    // sideways.
    EXPECT_FALSE(app->chat->horizontalScrollBar()->isVisible() && app->chat->horizontalScrollBar()->maximum() > 0);
    EXPECT_LE(app->chat->document()->documentLayout()->documentSize().width(), app->chat->viewport()->width());
    const QTextBlock reply = app->chat->document()->lastBlock();
    ASSERT_TRUE(reply.text().contains(word));
    const QTextLayout *layout = reply.layout();
    // The count alone does not prove the break, since an unbroken word between its two neighbours
    // would make three lines too. The widths below do: naturalTextWidth() is what the text itself
    // takes up, not the width the line was given.
    EXPECT_GE(layout->lineCount(), 3);
    for (int i = 0; i < layout->lineCount(); ++i)
        EXPECT_LE(layout->lineAt(i).naturalTextWidth(), app->chat->viewport()->width());
}

TEST_F(WindowTest, PathsAndAddressesInRepliesOpenOnClickAndMessagesCanBeCopied) {
    // The chat's own handler is replaced, so the clicks below are only recorded and open nothing
    // on the machine running the test.
    std::vector<LinkRequest> opened;
    app->chat->open_link = [&opened](const LinkRequest &request) { opened.push_back(request); };
    core->set_reply("Fail disimpan di /tmp/laporan.txt, lihat https://contoh.my/a?b=1.");
    type_and_enter(QStringLiteral("simpan"));
    ASSERT_TRUE(wait_until_ready());

    // The same text goes through find_links() directly, for the offsets the clicks need. The comma
    // after the path and the full stop after the address are not part of the targets.
    const auto links = find_links(QStringLiteral("Fail disimpan di /tmp/laporan.txt, lihat https://contoh.my/a?b=1."));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, QUrl::fromLocalFile(QStringLiteral("/tmp/laporan.txt")));
    EXPECT_EQ(links[1].target, QUrl(QStringLiteral("https://contoh.my/a?b=1")));
    EXPECT_TRUE(find_links(QStringLiteral("dan/atau 1/2 bukan laluan")).empty());

    // Click the middle of each link as it stands in the log.
    const QTextBlock reply = app->chat->document()->lastBlock();
    // The offsets count from the start of the message, so the block's position is added. The path
    // starts at 17 and is 16 long, which puts the click at 25; the address starts at 41 and is 23
    // long, which puts it at 52. cursorRect() answers in viewport coordinates, hence the click
    // goes to the viewport.
    for (const auto &link : links) {
        QTextCursor cursor(reply);
        cursor.setPosition(reply.position() + static_cast<int>(link.start + link.length / 2));
        const QPoint at = app->chat->cursorRect(cursor).center();
        QTest::mouseClick(app->chat->viewport(), Qt::LeftButton, {}, at);
    }
    // The path is shown in its folder, never opened; the address opens in the browser.
    EXPECT_EQ(opened,
              (std::vector<LinkRequest>{{LinkRequest::Action::show_in_folder, QStringLiteral("/tmp/laporan.txt")},
                                        {LinkRequest::Action::open_web, QStringLiteral("https://contoh.my/a?b=1")}}));

    // The message under a point is the one whose text is copied.
    const QPoint on_reply = app->chat->cursorRect(QTextCursor(reply)).center();
    const auto message = app->chat->message_at(on_reply);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(app->chat->messages()[*message].text,
              QStringLiteral("Fail disimpan di /tmp/laporan.txt, lihat https://contoh.my/a?b=1."));
}

class RestoredWindowTest : public ProgramWindowTest {
  protected:
    // The rows must be in the store before open_window(), because the tests look at what the
    // window restores as it opens.
    void SetUp() override {
        // Two earlier days of conversation, written by the real store before the window opens.
        const std::filesystem::path data = std::filesystem::path(folder.path().toStdString()) / "data";
        ManualClock clock;
        ORVADatabase store(data / "database" / "orva.db", clock);
        for (int i = 1; i <= 30; ++i) {
            store.add_message("user", "baris " + std::to_string(i));
            // The last of the 60 rows is a confirmation request nobody answered. Its line break
            // makes "Sahkan?" a block of its own in the chat.
            store.add_message("assistant", i == 30 ? "PENGESAHAN DIPERLUKAN\nSahkan?" : "jawapan " + std::to_string(i));
            // Pairs 1 to 20 fall on the first day and 21 to 30 on the next, so the history shown
            // crosses one change of date.
            if (i == 20)
                clock.advance(std::chrono::hours(24));
        }
        open_window();
    }
};

// Of 60 stored rows the oldest 10, pairs 1 to 5, are left out. That leaves 30 messages under the
// first date and 20 under the second. The new session's line takes the real current date, not the
// manual clock's.
TEST_F(RestoredWindowTest, ShowsTheLastFiftyStoredMessagesUnderDateLinesAndRemembersTheLinesSent) {
    const auto blocks = chat_blocks();
    std::vector<QString> dates;
    for (const auto &[style, text] : blocks)
        if (style == "date")
            dates.push_back(text);
    EXPECT_EQ(dates,
              (std::vector<QString>{"14 Mac 2026", "15 Mac 2026",
                                    QStringLiteral("Sesi baharu \u2022 ") + chat_date_text(QDate::currentDate())}));
    // 50 messages: the user's line 6 is the oldest shown, and the welcome follows the history.
    ASSERT_GE(blocks.size(), 4u);
    EXPECT_EQ(blocks[2], std::make_pair(QStringLiteral("body"), QStringLiteral("baris 6")));
    EXPECT_TRUE(blocks[1].second.startsWith(QStringLiteral("ANDA  \u00b7  09:26")));
    // The 50 restored messages take indexes 0 to 49 and the welcome comes last, so index 49 is the
    // confirmation request, still marked critical.
    EXPECT_EQ(app->chat->messages().size(), 51u);
    EXPECT_TRUE(app->chat->messages()[49].critical);
    EXPECT_EQ(app->chat->messages().back().text.left(12), QStringLiteral("Sistem ORVA "));

    // Nothing was typed in this window, so these lines come from the store. Only the user's own
    // lines count: the second Up goes from 30 to 29 without stopping at the reply between them.
    QTest::keyClick(app->entry, Qt::Key_Up);
    EXPECT_EQ(app->entry->text(), QStringLiteral("baris 30"));
    QTest::keyClick(app->entry, Qt::Key_Up);
    EXPECT_EQ(app->entry->text(), QStringLiteral("baris 29"));
}

TEST_F(RestoredWindowTest, ARestoredConfirmationRequestSaysItLapsedWhenORVAClosed) {
    const auto blocks = chat_blocks();
    const auto asked =
        std::find(blocks.begin(), blocks.end(), std::make_pair(QStringLiteral("critical"), QStringLiteral("Sahkan?")));
    // Both checks end the test on failure, since the next lines read the block after the one
    // found.
    ASSERT_NE(asked, blocks.end());
    ASSERT_NE(asked + 1, blocks.end());
    EXPECT_EQ(*(asked + 1),
              std::make_pair(QStringLiteral("note"), QStringLiteral("Pengesahan ini tamat apabila ORVA ditutup.")));
    // Only that one: no other message carries the note.
    EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(), [](const auto &b) { return b.first == "note"; }), 1);
}

} // namespace
} // namespace orva::test
