// The shell's handling of typed lines, replies, failures, quick commands and the audit dialog.
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

#include "orva/ui/texts.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

// Drives a live window with simulated keys and clicks and checks what reaches the assistant, the
// chat, the status label, the badge and the speech callback. A typed line goes to a worker that
// calls the assistant; its result comes back through result_queue, and _poll_queue shows it on the
// window's own thread. Checks of a reply therefore come after wait_until_ready, while some tests
// put results on the queue and poll by hand to fix their order. The start-up check uses the same
// queue, so the badge tests first wait until its result has been shown.
QColor text_colour(const QWidget *widget) {
    return widget->palette().color(QPalette::WindowText);
}

TEST_F(WindowTest, CreatesTheDataRootWithItsParents) {
    AppParts parts;
    // Several levels below the temporary folder are missing, so creating only the last directory
    // would fail.
    const std::filesystem::path nested = folder.path().toStdString() + "/deep/er/data";
    parts.roots = Roots{folder.path().toStdString() + "/project", nested};
    // A real ORVACore is built here, because the check below looks for the database file on disk.
    parts.make_core = [](const std::filesystem::path &project, const std::filesystem::path &data) {
        return std::make_shared<ORVACore>(project, data, service_addresses_from_environment());
    };
    parts.make_speech = [this](Assistant &, const Roots &) { return recording_speech(); };
    ORVAApp second(std::move(parts));
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(second.data_root, nested);
    // Read with no wait in between: the database has to exist by the time the constructor returns.
    EXPECT_TRUE(std::filesystem::exists(nested / "database" / "orva.db"));
}

TEST_F(WindowTest, LinesThatAreEmptyOrThePlaceholderAreNotSent) {
    const auto before = chat_blocks();
    // The third case enters the placeholder's own words as real text, which must count as nothing
    // typed.
    for (const QString &text : {QString(), QStringLiteral("   \t "), QString::fromUtf8(PLACEHOLDER)}) {
        SCOPED_TRACE(text.toStdString());
        type_and_enter(text);
        // A refused line stays in the entry exactly as typed, blanks included; an accepted one
        // clears it.
        EXPECT_EQ(app->entry->text(), text);
        EXPECT_FALSE(app->busy);
    }
    // A line sent by mistake would travel through a worker, so the test gives it time to arrive.
    // Without the pause the two checks below could pass too early.
    QTest::qWait(250);
    EXPECT_TRUE(core->lines().empty());
    EXPECT_EQ(chat_blocks(), before);
}

TEST_F(WindowTest, TrimmedLineIsShownUnderTheUserAndTheReplyIsShownAndSpoken) {
    core->set_reply("Status sistem: RAM 37%");
    type_and_enter(QStringLiteral("   status sistem  "));
    EXPECT_EQ(app->entry->text(), QString());
    // These checks come before any wait for the reply, to catch the state between sending and
    // answering.
    EXPECT_TRUE(app->busy);
    EXPECT_EQ(app->status_label->text(), QString::fromUtf8(STATUS_PROCESSING));
    EXPECT_EQ(text_colour(app->status_label), QColor("#ffc857"));

    ASSERT_TRUE(wait_until_ready());
    EXPECT_EQ(core->lines(), std::vector<std::string>{"status sistem"});
    const auto blocks = chat_blocks();
    // One exchange adds four blocks: user header, line, ORVA header, reply. They are counted from
    // the end, so whatever the chat held earlier does not matter.
    ASSERT_GE(blocks.size(), 4u);
    const auto user_header = blocks[blocks.size() - 4];
    EXPECT_EQ(user_header.first, "user");
    // The header carries the time of day, so only its shape can be checked, as in "ANDA  ·  09:26"
    // with two spaces on each side of the dot.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^ANDA  \u00b7  \\d\\d:\\d\\d$")).match(user_header.second).hasMatch())
        << user_header.second.toStdString();
    EXPECT_EQ(blocks[blocks.size() - 3], std::make_pair(QStringLiteral("body"), QStringLiteral("status sistem")));
    EXPECT_EQ(blocks[blocks.size() - 2].first, "orva");
    EXPECT_TRUE(blocks[blocks.size() - 2].second.startsWith(QStringLiteral("ORVA  \u00b7  ")));
    EXPECT_EQ(blocks.back(), std::make_pair(QStringLiteral("body"), QStringLiteral("Status sistem: RAM 37%")));
    EXPECT_EQ(spoken, std::vector<std::string>{"Status sistem: RAM 37%"});
    EXPECT_EQ(app->status_label->text(), QString::fromUtf8(STATUS_READY));
    EXPECT_EQ(text_colour(app->status_label), QColor("#45e6ff"));
    EXPECT_TRUE(app->send_button->isEnabled());
}

TEST_F(WindowTest, ALongPastedLineArrivesWhole) {
    // 13 + 40000 = 40013 characters, more than the 32767 a QLineEdit accepts by default, so a
    // limit left at that value would cut the line.
    const QString script = QStringLiteral("Write-Output ") + QString(40000, QLatin1Char('x'));
    type_and_enter(script);
    ASSERT_TRUE(wait_until_ready());
    ASSERT_EQ(core->lines().size(), 1u);
    // The text is plain ASCII, so its UTF-8 byte count equals the QString's length.
    EXPECT_EQ(core->lines()[0].size(), static_cast<std::size_t>(script.size()));
}

TEST_F(WindowTest, LinesSentWhileOneRunsWaitAndRunInOrder) {
    // The delay applies to each line. It keeps the first one running while the others are added,
    // and makes six lines take at least 2.4 seconds, hence the longer wait further down.
    core->delay = std::chrono::milliseconds(400);
    type_and_enter(QStringLiteral("buka notepad"));
    ASSERT_TRUE(app->busy);
    // A busy window still takes lines, so the button must not be disabled.
    EXPECT_TRUE(app->send_button->isEnabled());

    type_and_enter(QStringLiteral("buka kalkulator"));
    EXPECT_EQ(app->entry->text(), QString());
    // The send button with an empty entry sends nothing.
    QTest::mouseClick(app->send_button, Qt::LeftButton);

    // Quick commands and the two navigation commands that send wait like typed lines.
    struct Click {
        QPushButton *button;
        QString line;
    };
    // Repeats are deliberate: "status sistem" comes from two buttons and "buka notepad" is already
    // running. Waiting lines must not be merged or dropped as duplicates.
    const Click clicks[] = {
        {app->quick_buttons[1], QStringLiteral("status sistem")},
        {app->nav_buttons[1], QStringLiteral("status sistem")},
        {app->nav_buttons[3], QStringLiteral("bantuan")},
        {app->quick_buttons[0], QStringLiteral("buka notepad")},
    };
    // Expected text of the waiting label, one row per waiting line. It begins with the typed line
    // and gains a row per click, five in the end; the click with an empty entry adds none.
    QStringList waiting{QString::fromUtf8("MENUNGGU \u2022 buka kalkulator")};
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.button->text().toStdString());
        QTest::mouseClick(click.button, Qt::LeftButton);
        EXPECT_EQ(app->entry->text(), QString());
        EXPECT_TRUE(app->busy);
        waiting << QString::fromUtf8("MENUNGGU \u2022 ") + click.line;
    }
    EXPECT_TRUE(app->waiting_label->isVisible());
    EXPECT_EQ(app->waiting_label->text(), waiting.join(QLatin1Char('\n')));
    // The first line is still running (its worker may only just have started it); the rest wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !core->lines().empty(); }, 5000));
    // handle records a line on entry, before its delay, so a second element here would mean two
    // lines were running at once.
    EXPECT_EQ(core->lines(), std::vector<std::string>{"buka notepad"});

    ASSERT_TRUE(wait_until_ready(20000));
    // Leaves time for a line sent twice to show up in the exact comparison below.
    QTest::qWait(250);
    EXPECT_EQ(core->lines(), (std::vector<std::string>{"buka notepad", "buka kalkulator", "status sistem",
                                                       "status sistem", "bantuan", "buka notepad"}));
    EXPECT_FALSE(app->waiting_label->isVisible());
    // Each line shows above its own reply, in the order they ran.
    std::vector<QString> texts;
    for (const auto &message : app->chat->messages())
        texts.push_back(message.text);
    ASSERT_GE(texts.size(), 4u);
    // The last four messages are two whole pairs. Had waiting lines been put in the chat when they
    // were sent, "buka notepad" would stand above the reply to "bantuan".
    EXPECT_EQ(std::vector<QString>(texts.end() - 4, texts.end()),
              (std::vector<QString>{QStringLiteral("bantuan"), QStringLiteral("balas: bantuan"),
                                    QStringLiteral("buka notepad"), QStringLiteral("balas: buka notepad")}));
}

TEST_F(WindowTest, QuickCommandsSendExceptTheOneLeftForTheUserToFinish) {
    // This button only fills in the start of a command. The trailing space lets the user type on
    // at once, and nothing is sent.
    QTest::mouseClick(app->quick_buttons[3], Qt::LeftButton);
    EXPECT_EQ(app->entry->text(), QStringLiteral("cari fail "));
    EXPECT_TRUE(app->entry->hasFocus());
    EXPECT_FALSE(app->busy);

    QTest::mouseClick(app->quick_buttons[2], Qt::LeftButton);
    EXPECT_TRUE(app->busy);
    ASSERT_TRUE(wait_until_ready());
    QTest::mouseClick(app->nav_buttons[3], Qt::LeftButton);
    ASSERT_TRUE(wait_until_ready());
    EXPECT_EQ(core->lines(), (std::vector<std::string>{"ambil screenshot", "bantuan"}));
    // The unfinished "cari fail " from the first click is gone as well: sending a command leaves
    // the entry empty.
    EXPECT_EQ(app->entry->text(), QString());

    // The first navigation button only focuses the entry, and keeps the selected look.
    app->chat->setFocus();
    // The focus was moved to the chat just before, so the entry can only have it again because of
    // this click.
    QTest::mouseClick(app->nav_buttons[0], Qt::LeftButton);
    EXPECT_TRUE(app->entry->hasFocus());
    for (std::size_t i = 0; i < app->nav_buttons.size(); ++i)
        EXPECT_EQ(app->nav_buttons[i]->property("selected").toBool(), i == 0);
}

TEST_F(WindowTest, ConfirmationRequestsAreShownInTheCriticalStyle) {
    struct Case {
        std::string reply;
        QString style;
    };
    // The second case opens with the same word in ordinary case and must stay in the body style,
    // so the word alone does not make a reply critical.
    const Case cases[] = {
        {"PENGESAHAN DIPERLUKAN\nTutup aplikasi chrome?\nTaip \u2018sahkan\u2019 untuk teruskan atau "
         "\u2018batal\u2019.",
         "critical"},
        {"Pengesahan tidak perlu.", "body"},
        {"Baik, tindakan dibatalkan. Tiada perubahan dibuat.", "body"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        const auto before = chat_blocks().size();
        core->set_reply(c.reply);
        type_and_enter(QStringLiteral("tutup chrome"));
        ASSERT_TRUE(wait_until_ready());
        const auto blocks = chat_blocks();
        // The chat holds each line of a reply as a block of its own, so the expected blocks come
        // from splitting at the line breaks.
        const auto lines = QString::fromStdString(c.reply).split(QLatin1Char('\n'));
        // 2 for the user's header and line, 1 for the ORVA header, then the reply's lines: the
        // first case adds 2 + 1 + 3 = 6 blocks.
        ASSERT_EQ(blocks.size(), before + 2 + 1 + lines.size());
        // Every line of a request has to carry the critical style, not just its heading.
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_EQ(blocks[blocks.size() - lines.size() + i], std::make_pair(c.style, lines[i]));
        // Speech gets the reply in one piece, with its line breaks.
        EXPECT_EQ(spoken.back(), c.reply);
    }
}

TEST_F(WindowTest, AFailureIsShownAsAControlledErrorAndTheNextLineGoesThrough) {
    // Makes handle throw a std::runtime_error with this message, after the line has been recorded.
    core->set_failure("cakera penuh");
    type_and_enter(QStringLiteral("buat folder Projek"));
    ASSERT_TRUE(wait_until_ready());
    EXPECT_EQ(last_block(), std::make_pair(QStringLiteral("critical"), QStringLiteral("Ralat terkawal: cakera penuh")));
    // Only the words tell of the error: the label's colour is the one it has when ready, since the
    // window can take the next line.
    EXPECT_EQ(app->status_label->text(), QString::fromUtf8(STATUS_ERROR));
    EXPECT_EQ(text_colour(app->status_label), QColor("#45e6ff"));
    EXPECT_TRUE(app->send_button->isEnabled());
    // A failure is shown but not spoken.
    EXPECT_TRUE(spoken.empty());

    // set_reply also clears the failure. handle looks at the failure first, so it would otherwise
    // throw again.
    core->set_reply("Folder dibuat.");
    type_and_enter(QStringLiteral("buat folder Projek"));
    EXPECT_TRUE(app->busy);
    ASSERT_TRUE(wait_until_ready());
    EXPECT_EQ(last_block(), std::make_pair(QStringLiteral("body"), QStringLiteral("Folder dibuat.")));
    EXPECT_EQ(app->status_label->text(), QString::fromUtf8(STATUS_READY));
}

TEST_F(WindowTest, EventsOfOnePollAreHandledInArrivalOrder) {
    // Let the start-up check report first.
    ASSERT_TRUE(QTest::qWaitFor([this] { return app->ai_badge->text() == "  COMMAND MODE  "; }, 5000));
    std::vector<QString> badge_when_spoken;
    // Notes what the badge shows at the moment each reply is spoken, which reveals the order in
    // which replies and status changes were handled.
    app->speech.say = [&](const std::string &) { badge_when_spoken.push_back(app->ai_badge->text()); };

    app->result_queue->put(ResultKind::response, "satu");
    app->result_queue->put(ResultKind::ai_status, "ollama_fallback");
    app->result_queue->put(ResultKind::response, "dua");
    app->result_queue->put(ResultKind::ai_status, "google");
    // One call by hand handles all four results together, with no event loop running in between.
    app->_poll_queue();

    // "satu" is spoken before the fallback key is applied and "dua" after it. Handling all replies
    // first would give COMMAND MODE twice.
    EXPECT_EQ(badge_when_spoken,
              (std::vector<QString>{"  COMMAND MODE  ", QString::fromUtf8("  GOOGLE LIMIT \u2022 AI LOCAL  ")}));
    EXPECT_EQ(app->ai_badge->text(), "  GOOGLE AI READY  ");
    EXPECT_EQ(last_block(), std::make_pair(QStringLiteral("body"), QStringLiteral("dua")));
    // An empty take shows that the single poll drained the queue.
    EXPECT_FALSE(app->result_queue->take());
}

TEST_F(WindowTest, AStartUpCheckThatEndsAfterAReplyDoesNotOverwriteItsProvider) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return app->ai_badge->text() == "  COMMAND MODE  "; }, 5000));
    // The check said the cloud was ready, but the first reply fell back to the local model
    // before the check's word arrived.
    app->result_queue->put(ResultKind::response, "Jawapan tempatan.");
    app->result_queue->put(ResultKind::ai_status, "ollama_fallback");
    // The start-up check reports as ai_warmed and a reply's provider as ai_status. Though "google"
    // arrives last here, the badge must keep what the reply reported, so the two kinds cannot be
    // treated alike.
    app->result_queue->put(ResultKind::ai_warmed, "google");
    app->_poll_queue();
    EXPECT_EQ(app->ai_badge->text(), QString::fromUtf8("  GOOGLE LIMIT \u2022 AI LOCAL  "));
}

TEST_F(WindowTest, TheBadgeShowsEachProviderKey) {
    struct Case {
        const char *key;
        const char *text;
        const char *colour;
        const char *background;
    };
    // "gemini" is not a key the badge knows; such a key gets the same look as "none".
    const Case cases[] = {
        {"google", "  GOOGLE AI READY  ", "#47f5a6", "#102a25"},
        {"ollama_fallback", "  GOOGLE LIMIT \u2022 AI LOCAL  ", "#ffc857", "#2c2717"},
        {"ollama", "  AI LOCAL ONLINE  ", "#47f5a6", "#102a25"},
        {"google_error", "  GOOGLE LIMIT  ", "#ff5f70", "#35171d"},
        {"none", "  COMMAND MODE  ", "#ffc857", "#2c2717"},
        {"gemini", "  COMMAND MODE  ", "#ffc857", "#2c2717"},
    };
    // The start-up check puts its own key on the queue from a thread of its own; once it has been
    // shown it cannot land between a case's key and its poll.
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return app->ai_badge->text() != QString::fromUtf8(BADGE_CHECKING.text); }, 5000));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        app->result_queue->put(ResultKind::ai_status, c.key);
        app->_poll_queue();
        EXPECT_EQ(app->ai_badge->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(app->ai_badge->palette().color(QPalette::WindowText), QColor(c.colour));
        EXPECT_EQ(app->ai_badge->palette().color(QPalette::Window), QColor(c.background));
    }
}

TEST_F(WindowTest, TheRequestWorkerReportsTheReplyThenTheProviderKey) {
    ASSERT_TRUE(QTest::qWaitFor([this] { return app->ai_badge->text() == "  COMMAND MODE  "; }, 5000));
    std::vector<QString> badge_when_spoken;
    app->speech.say = [&](const std::string &) { badge_when_spoken.push_back(app->ai_badge->text()); };
    type_and_enter(QStringLiteral("hai orva"));
    ASSERT_TRUE(wait_until_ready());
    // The old badge is still up while the reply is spoken, and the new one is there once the
    // window is ready, so the worker queued the reply ahead of the provider key.
    EXPECT_EQ(badge_when_spoken, std::vector<QString>{"  COMMAND MODE  "});
    EXPECT_EQ(app->ai_badge->text(), "  GOOGLE AI READY  ");
}

TEST_F(WindowTest, TheEntryHasTheFocusAndShowsThePlaceholderWhileEmpty) {
    EXPECT_TRUE(app->entry->hasFocus());
    EXPECT_EQ(app->entry->text(), QString());
    // The placeholder is only a hint drawn in the empty entry; text() stays empty, so it cannot be
    // sent by accident.
    EXPECT_EQ(app->entry->placeholderText(), QString::fromUtf8(PLACEHOLDER));

    QTest::keyClicks(app->entry, QStringLiteral("buka "));
    // Losing the focus must not bring the placeholder back over typed text or trim its trailing
    // space.
    app->chat->setFocus();
    EXPECT_EQ(app->entry->text(), QStringLiteral("buka "));
}

// Past the columns, each line says what the action touched and how it ended: a refused
// confirmation adds what was refused, a journalled file action whether it can still be undone.
TEST_F(WindowTest, TheAuditDialogSaysWhatEachEntryTouched) {
    // The leading 0 is a dummy id: add_audit replaces it with the entry's position, counted from
    // 1.
    core->add_audit(
        {0, "2026-03-14T09:26:00", "create_file", "safe", 1, "Fail telah dicipta: C:\\a.txt", "boleh diurungkan"});
    core->add_audit({0, "2026-03-14T09:27:00", "recycle", "critical", 0, "Dibatalkan pengguna", "",
                     "Padam fail C:\\nota.txt?\nIa akan dipindahkan ke Recycle Bin."});
    const auto text = QString::fromStdString(app->audit_text()).split(QLatin1Char('\n'));
    // Two entries must give two rows, although the second one's detail contains a line break; it
    // is shown as " / ".
    ASSERT_EQ(text.size(), 2);
    // Rows run newest first, so the entry added last is row 0.
    EXPECT_TRUE(text[0].endsWith(QString::fromUtf8(
        "| FAIL | Dibatalkan pengguna \u2014 Padam fail C:\\nota.txt? / Ia akan dipindahkan ke Recycle Bin.")))
        << text[0].toStdString();
    // "OK" is padded to the width of "FAIL" in the other row, and the undo note follows as one
    // more column.
    EXPECT_TRUE(text[1].endsWith(QStringLiteral("| OK   | Fail telah dicipta: C:\\a.txt | boleh diurungkan")))
        << text[1].toStdString();
}

TEST_F(WindowTest, TheAuditDialogListsTheNewestTwentyEntries) {
    EXPECT_EQ(app->audit_text(), "Belum ada tindakan direkodkan.");

    // Odd numbers are safe and multiples of three fail, so every mix of the two columns occurs: 25
    // is SAFE and OK, 24 is CRITICAL and FAIL.
    for (int i = 1; i <= 25; ++i)
        core->add_audit({0, "2026-03-14T09:26:00", "action_" + std::to_string(i), i % 2 ? "safe" : "critical",
                         i % 3 != 0, "butiran"});
    const auto text = QString::fromStdString(app->audit_text());
    const auto lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 20);
    // Each column is padded to its widest entry, so the bars line up.
    const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d \\| (SAFE    |CRITICAL) \\| "
                       "action_(\\d+) *\\| (OK|FAIL) *\\| butiran$"));
    for (int i = 0; i < 20; ++i) {
        const auto match = line.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        // Newest first, row 0 is action_25 and row 19 is action_6; the oldest five are left out.
        const int number = 25 - i;
        EXPECT_EQ(match.captured(2).toInt(), number);
        EXPECT_EQ(match.captured(1), number % 2 ? "SAFE    " : "CRITICAL");
        // Names from action_6 to action_25 differ in length, so the last bar lines up only if the
        // shorter ones are padded.
        EXPECT_EQ(lines[i].lastIndexOf(QLatin1Char('|')), lines[0].lastIndexOf(QLatin1Char('|')));
        EXPECT_EQ(match.captured(3), number % 3 != 0 ? "OK" : "FAIL");
    }

    // The dialog itself does not hold up the window: the test goes on while it is open. It
    // shows the rows in a monospaced font, and closing it by Escape or by its button puts the
    // focus back in the entry.
    for (const bool by_escape : {true, false}) {
        SCOPED_TRACE(by_escape ? "Escape" : "button");
        // Ctrl+Shift+A opens the dialog, even with the focus in the entry.
        QTest::keyClick(app->entry, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        auto *dialog = app->root->findChild<QDialog *>(QStringLiteral("audit_dialog"));
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->windowTitle(), "ORVA Audit Log");
        auto *rows = dialog->findChild<QPlainTextEdit *>(QStringLiteral("audit_rows"));
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->toPlainText(), text);
        EXPECT_TRUE(QFontInfo(rows->font()).fixedPitch());
        EXPECT_FALSE(app->entry->hasFocus());
        if (by_escape) {
            // The key goes to whichever widget holds the focus inside the dialog, as a real key
            // press would.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            auto *close = dialog->findChild<QPushButton *>();
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return app->entry->hasFocus(); }, 5000));
        // Lets the event loop finish deleting the closed dialog. It must be destroyed rather than
        // hidden, or the next round's findChild could return the old one.
        QTest::qWait(50);
        EXPECT_EQ(app->root->findChild<QDialog *>(QStringLiteral("audit_dialog")), nullptr);
    }
}

TEST_F(WindowTest, ClosingWhileTheCoreIsBusyEndsAtOnce) {
    // Long enough that the window can be closed and run can return while handle is still waiting.
    core->delay = std::chrono::milliseconds(2000);
    type_and_enter(QStringLiteral("soalan panjang"));
    // inside turns true within handle, so from here on the worker is known to be in the core and
    // not merely about to start.
    ASSERT_TRUE(QTest::qWaitFor([this] { return core->inside.load(); }, 5000));

    // A zero timer fires only once an event loop runs, so the window closes from inside run, as it
    // would for a user.
    QTimer::singleShot(0, app->root, [this] { app->root->close(); });
    app->run();
    // Still true means run returned before the two-second delay was over.
    EXPECT_TRUE(core->inside) << "the window waited for the core";
    EXPECT_EQ(speech_closed, 1);
    // root is a guarded pointer that turns null when the window is destroyed, so this checks for
    // more than a hidden window.
    EXPECT_TRUE(app->root.isNull());

    // Let the abandoned worker finish before the next test.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !core->inside; }, 5000));
}

} // namespace
} // namespace orva::test
