// Lines that reach the real engine: pasted shell text, a command still running when the window
// closes, a store that cannot be opened, and the status while a line takes its time.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "orva/text/path.hpp"
#include "orva/ui/texts.hpp"
#include "tests/support/process_state.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

class RealCoreWindowTest : public ProgramWindowTest {
  protected:
    // Sends `text` as pasted into the entry, then confirms what the engine asks about.
    QString paste_and_confirm(const QString &text) {
        app->entry->clear();
        QApplication::clipboard()->setText(text);
        app->entry->paste();
        QTest::keyClick(app->entry, Qt::Key_Return);
        if (!wait_until_ready())
            return QStringLiteral("(no reply)");
        QString asked;
        for (const auto &message : app->chat->messages())
            asked = message.text;
        type_and_enter(QStringLiteral("sahkan"));
        return asked;
    }

    std::string sandbox(const char *name) const { return folder.path().toStdString() + "/" + name; }
};

TEST_F(RealCoreWindowTest, APastedThreeLineCmdTextIsConfirmedAndRunWhole) {
    const QString out = QString::fromStdString(sandbox("keluaran.txt"));
    const QString script = QStringLiteral("echo satu > '%1'\necho dua >> '%1'\necho tiga >> '%1'").arg(out);
    const QString asked = paste_and_confirm(QStringLiteral("jalankan cmd: ") + script);

    // The confirmation shows exactly the three lines that run.
    EXPECT_TRUE(asked.startsWith(QStringLiteral("PENGESAHAN DIPERLUKAN"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(script)) << asked.toStdString();
    ASSERT_TRUE(wait_until_ready());
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("satu\ndua\ntiga\n"));
}

TEST_F(RealCoreWindowTest, ClosingWhileACommandRunsEndsItsProcessGroupPromptly) {
    const std::string pid_file = sandbox("pid");
    paste_and_confirm(QString::fromStdString("jalankan cmd: echo $$ > '" + pid_file + "'; sleep 30 & wait"));
    ASSERT_TRUE(app->busy);
    int pid = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::ifstream in(pid_file);
            return static_cast<bool>(in >> pid);
        },
        10000));
    ASSERT_TRUE(pid_alive(pid));

    QTimer::singleShot(0, app->root, [this] { app->root->close(); });
    QElapsedTimer closing;
    closing.start();
    app->run();
    EXPECT_LT(closing.elapsed(), 2000);
    EXPECT_TRUE(QTest::qWaitFor([pid] { return !pid_alive(pid); }, 3000)) << "the shell outlived the window";
    // The worker, freed from its child, finishes on its own; no audit row speaks of the closing.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !core->inside; }, 5000));
    for (const auto &row : core->recent_audit(5))
        EXPECT_NE(row.action, "close_window");
}

TEST_F(WindowTest, AStoreThatCannotBeOpenedIsReportedInMalayAndTheWindowStillOpens) {
    app.reset();
    // The store's folder is taken by a plain file, so the real store cannot be made.
    const std::filesystem::path data = folder.path().toStdString() + "/data-blocked";
    std::filesystem::create_directories(data);
    std::ofstream(data / "database") << "bukan folder";
    AppParts parts;
    parts.roots = Roots{folder.path().toStdString() + "/project", data};
    parts.make_speech = [this](Assistant &, const Roots &) { return recording_speech(); };
    const std::string message = "Pangkalan data tidak dapat dibuka: " + text::utf8(data / "database" / "orva.db");
    app = std::make_unique<ORVAApp>(std::move(parts));
    app->root->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->root));

    const auto expected =
        std::make_pair(QStringLiteral("critical"), QString::fromStdString("Ralat terkawal: " + message));
    EXPECT_EQ(last_block(), expected);
    EXPECT_EQ(app->status_label->text(), QString::fromUtf8(STATUS_ERROR));
    type_and_enter(QStringLiteral("hai orva"));
    ASSERT_TRUE(wait_until_ready());
    EXPECT_EQ(last_block(), expected);
    EXPECT_NO_THROW(app->_show_audit());
    EXPECT_EQ(last_block(), expected);
}

TEST_F(WindowTest, TheStatusCountsTheSecondsOfALongLine) {
    core->delay = std::chrono::milliseconds(3500);
    type_and_enter(QStringLiteral("soalan lambat"));
    QTest::qWait(300);
    EXPECT_EQ(app->status_label->text(), QString::fromUtf8(STATUS_PROCESSING));
    const QRegularExpression counting(QString::fromUtf8(STATUS_PROCESSING) + QStringLiteral(" \u2022 [1-9]\\d* s"));
    QStringList shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown << app->status_label->text();
            return !app->busy;
        },
        10000));
    EXPECT_TRUE(std::ranges::any_of(shown, [&](const QString &text) { return counting.match(text).hasMatch(); }))
        << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(app->status_label->text(), QString::fromUtf8(STATUS_READY));
}

} // namespace
} // namespace orva::test
