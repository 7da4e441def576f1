// The window from the keyboard: focus, Tab order, history, shortcuts, and what a screen reader
// is told.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDialog>

#include "orva/ui/texts.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

// The expected list follows the window from the navigation to the send button. The stop button is
// not in it, as no line is running.
TEST_F(WindowTest, TabReachesEveryControlInReadingOrderAndButtonsWorkFromTheKeyboard) {
    ASSERT_TRUE(app->entry->hasFocus());
    std::vector<QWidget *> expected(app->nav_buttons.begin(), app->nav_buttons.end());
    expected.push_back(app->mute_button);
    expected.push_back(app->chat);
    expected.insert(expected.end(), app->quick_buttons.begin(), app->quick_buttons.end());
    expected.push_back(app->entry);
    expected.push_back(app->send_button);

    // From the entry, Tab goes round every control once and comes back.
    std::vector<QWidget *> reached;
    // One Tab is sent for each control, every time to the widget that has the focus by then. A
    // control that kept Tab for itself, as a text field may, would show up as a repeated entry.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    // The walk starts at the entry, so the first control reached is the send button, the last of
    // the list. The list is turned by one to match: send, navigation, mute, chat, quick buttons,
    // entry.
    std::vector<QWidget *> in_order(expected.begin() + static_cast<std::ptrdiff_t>(expected.size() - 1),
                                    expected.end());
    in_order.insert(in_order.end(), expected.begin(), expected.end() - 1);
    EXPECT_EQ(reached, in_order);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), app->quick_buttons.back());

    // The chat's text can be selected from the keyboard.
    app->chat->setFocus(Qt::TabFocusReason);
    QTest::keyClick(app->chat, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(app->chat->textCursor().selectedText().contains(QStringLiteral("Sistem ORVA aktif")));

    // Space and Enter press the focused button.
    struct Press {
        QPushButton *button;
        Qt::Key key;
        std::string line;
    };
    // Return has its own case because a push button outside a dialog does not everywhere take it
    // as a press, as it does Space.
    const Press presses[] = {
        {app->quick_buttons[1], Qt::Key_Space, "status sistem"},
        {app->nav_buttons[3], Qt::Key_Return, "bantuan"},
    };
    for (const auto &press : presses) {
        press.button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(press.button, press.key);
        // The reply is awaited before the next press, so that the newest line the engine got
        // belongs to this button.
        ASSERT_TRUE(wait_until_ready());
        EXPECT_EQ(core->lines().back(), press.line);
    }
}

TEST_F(WindowTest, ShiftEnterAddsALineAndEnterSendsTheWholeText) {
    app->entry->setFocus();
    QTest::keyClicks(app->entry, QStringLiteral("satu"));
    QTest::keyClick(app->entry, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(app->entry, QStringLiteral("dua"));
    EXPECT_EQ(app->entry->text(), QStringLiteral("satu\ndua"));
    // Taller than its minimum hint means the entry grew to show the second line.
    EXPECT_GT(app->entry->height(), app->entry->minimumSizeHint().height());

    // Pasted text keeps its line breaks, whatever their kind.
    app->entry->clear();
    // The text holds a Windows break and a lone carriage return. The pair must become one newline,
    // not two, or an empty line would appear between a and b.
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb\rc"));
    app->entry->paste();
    EXPECT_EQ(app->entry->text(), QStringLiteral("a\nb\nc"));
    QTest::keyClick(app->entry, Qt::Key_Return);
    ASSERT_TRUE(wait_until_ready());
    // The engine gets a single line holding both breaks; a break in pasted text does not send what
    // stands before it.
    EXPECT_EQ(core->lines(), std::vector<std::string>{"a\nb\nc"});
    EXPECT_EQ(app->entry->text(), QString());
}

TEST_F(WindowTest, UpAndDownWalkTheLinesSentBefore) {
    // Four lines are sent, but the history holds three: hai orva, status sistem, bantuan.
    for (const char *line : {"hai orva", "status sistem", "status sistem", "bantuan"}) {
        type_and_enter(QString::fromUtf8(line));
        ASSERT_TRUE(wait_until_ready());
    }
    // This draft is never sent. The first Up replaces it, and the third Down has to bring it back.
    QTest::keyClicks(app->entry, QStringLiteral("separuh"));
    struct Step {
        Qt::Key key;
        const char *shown;
    };
    // The same line twice in a row is remembered once; past either end nothing changes, and
    // coming back down restores what was being written.
    const Step steps[] = {
        {Qt::Key_Up, "bantuan"},   {Qt::Key_Up, "status sistem"},   {Qt::Key_Up, "hai orva"},
        {Qt::Key_Up, "hai orva"},  {Qt::Key_Down, "status sistem"}, {Qt::Key_Down, "bantuan"},
        {Qt::Key_Down, "separuh"}, {Qt::Key_Down, "separuh"},
    };
    for (const auto &step : steps) {
        QTest::keyClick(app->entry, step.key);
        EXPECT_EQ(app->entry->text(), QString::fromUtf8(step.shown));
    }

    // Inside a text of several lines the arrows move between its lines instead.
    app->entry->setText(QStringLiteral("baris satu\nbaris dua"));
    // The unchanged text shows that the history was not called up, and block 0 that the cursor
    // ended in the first line.
    QTest::keyClick(app->entry, Qt::Key_Up);
    EXPECT_EQ(app->entry->text(), QStringLiteral("baris satu\nbaris dua"));
    EXPECT_EQ(app->entry->textCursor().blockNumber(), 0);
}

TEST_F(ProgramWindowTest, ShortcutsClearTheViewShowHelpOpenTheAuditAndClose) {
    type_and_enter(QStringLiteral("hai orva"));
    ASSERT_TRUE(wait_until_ready());

    QTest::keyClick(app->entry, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(app->chat->toPlainText().isEmpty());
    // The two messages are the line sent and its reply: clearing empties only the view.
    EXPECT_EQ(core->recent_messages(10).size(), 2u) << "the store keeps what the view lost";

    QTest::keyClick(app->entry, Qt::Key_F1);
    ASSERT_TRUE(wait_until_ready());
    EXPECT_EQ(core->lines().back(), "bantuan");

    // The key click returns while the dialog is open, so the dialog must not block its caller;
    // otherwise the test would wait here and never reach reject().
    QTest::keyClick(app->entry, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    auto *dialog = app->root->findChild<QDialog *>(QStringLiteral("audit_dialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // The focus has to be back in the entry once the dialog is gone, so the user can go on typing
    // without the mouse.
    ASSERT_TRUE(QTest::qWaitFor([this] { return app->entry->hasFocus(); }, 5000));

    QTest::keyClick(app->entry, Qt::Key_Q, Qt::ControlModifier);
    // The pointer to the window becomes null when the window is destroyed, which is more than
    // being hidden. The speech must by then have been closed exactly once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return app->root.isNull(); }, 5000));
    EXPECT_EQ(speech_closed, 1);
}

// The events that announce a reply or a new status reach assistive technology only through a
// platform's bridge, which the offscreen platform lacks; what the bridge would read is checked.
TEST_F(WindowTest, ControlsHavePlainAccessibleNamesAndTheStatusNameFollowsTheStatus) {
    // A widget without an accessible interface gives an empty name, which fails the check below
    // instead of crashing the test.
    auto name = [](QWidget *widget) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        return face ? face->text(QAccessible::Name) : QString();
    };
    std::vector<QWidget *> controls{app->entry,       app->chat,        app->status_label,
                                    app->send_button, app->stop_button, app->mute_button};
    controls.insert(controls.end(), app->nav_buttons.begin(), app->nav_buttons.end());
    controls.insert(controls.end(), app->quick_buttons.begin(), app->quick_buttons.end());
    for (QWidget *widget : controls) {
        const QString said = name(widget);
        SCOPED_TRACE(said.toStdString());
        EXPECT_FALSE(said.trimmed().isEmpty());
        // The limit lets plain and accented letters through, and also the middle dot at 0x00B7,
        // but stops the bullet at 0x2022 and the arrows and symbols above it, which a screen
        // reader may read aloud or skip.
        for (const QChar c : said)
            EXPECT_LT(static_cast<int>(c.unicode()), 0x2000) << "a decorative glyph";
    }
    // The name has a plain ampersand, although in a Qt button's text a single one marks the
    // shortcut letter.
    EXPECT_EQ(name(app->nav_buttons[3]), "Help & Commands");
    EXPECT_EQ(name(app->quick_buttons[0]), "Buka Notepad");
    EXPECT_EQ(name(app->status_label), "Status: READY, MENUNGGU ARAHAN");

    // The delay keeps the line running long enough for the processing name to be read before the
    // failure arrives. After it the window is ready again, and the name tells that an error was
    // recorded.
    core->delay = std::chrono::milliseconds(300);
    core->set_failure("cakera penuh");
    type_and_enter(QStringLiteral("buat folder X"));
    EXPECT_EQ(name(app->status_label), "Status: PROCESSING, MENGANALISIS ARAHAN");
    ASSERT_TRUE(wait_until_ready());
    EXPECT_EQ(name(app->status_label), "Status: READY, RALAT DIREKOD");
    EXPECT_TRUE(name(app->ai_badge).startsWith(QStringLiteral("AI: ")));
}

TEST_F(WindowTest, TheInsertionCursorIsDrawnInTheAccentColour) {
    // A text field draws its insertion cursor only while it has the focus.
    app->entry->setFocus();
    QTest::keyClicks(app->entry, QStringLiteral("abc"));
    const QRect bar = app->entry->cursorRect();
    const QImage image = app->entry->viewport()->grab().toImage();
    // cursorRect() counts in the viewport's logical pixels, while the grabbed image has device
    // pixels. With a cursor 20 high at the top and a ratio of 2, the point halfway down is 10 in
    // the widget and 20 in the image. The viewport is grabbed, not the whole entry, so that both
    // share one origin.
    const QPoint at = (bar.topLeft() + QPoint(0, bar.height() / 2)) * image.devicePixelRatio();
    EXPECT_EQ(QColor(image.pixel(at)), QColor("#45e6ff"));
}

} // namespace
} // namespace orva::test
