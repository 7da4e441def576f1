// Links in replies, clicked in the real window over the real engine: a path a model wrote never
// opens what it names, a path to another host is no link at all, and a path ORVA acted on is
// one link however many spaces it holds. The desktop's opener is a recording stand-in.
#include <QTextFragment>

#include <algorithm>

#include "tests/support/gemini_fake.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/scoped_env.hpp"
#include "tests/support/stand_ins.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

namespace fs = std::filesystem;

class LinkTest : public ProgramWindowTest {
  protected:
    void SetUp() override {
        sandbox.add_recorder("xdg-open");
        ProgramWindowTest::SetUp();
    }

    // Clicks the middle of the newest place where `needle` is drawn.
    void click_on(const QString &needle) {
        for (auto block = app->chat->document()->lastBlock(); block.isValid(); block = block.previous()) {
            const auto at = block.text().lastIndexOf(needle);
            if (at < 0)
                continue;
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(at + needle.size() / 2));
            app->chat->setTextCursor(cursor);
            app->chat->ensureCursorVisible();
            QTest::mouseClick(app->chat->viewport(), Qt::LeftButton, {}, app->chat->cursorRect(cursor).center());
            return;
        }
        ADD_FAILURE() << "not drawn: " << needle.toStdString();
    }

    // Every link target in the log's blocks from `first` on.
    std::vector<QString> hrefs(const QString &containing) const {
        std::vector<QString> found;
        for (auto block = app->chat->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor() && it.fragment().text().contains(containing))
                    found.push_back(it.fragment().charFormat().anchorHref());
        return found;
    }

    Sandbox sandbox;
    GeminiFake gemini;
    ScopedEnv env{{"GEMINI_API_KEY", "AIzaORVA-link-test"}, {"ORVA_GEMINI_URL", gemini.origin()}};
};

TEST_F(LinkTest, PathsInAModelAnswerNeverOpenWhatTheyNameNorReachAnotherHost) {
    const std::vector<std::string> paths{"C:\\Users\\Ali\\Downloads\\fix.bat", "/tmp/pasang.sh",
                                         "//files.example.net/share/setup.exe", "\\\\files\\share\\a.exe",
                                         "file://files/share/x.exe"};
    std::string answer = "Cuba yang berikut:";
    for (const auto &path : paths)
        answer += "\n- " + path;
    gemini.reply_text(answer);
    type_and_enter(QStringLiteral("apakah fail-fail ini?"));
    ASSERT_TRUE(wait_until_ready());
    ASSERT_EQ(gemini.requests().size(), 1u);
    ASSERT_TRUE(app->chat->messages().back().text.contains(QStringLiteral("/tmp/pasang.sh")));

    for (const auto &path : paths)
        click_on(QString::fromStdString(path));
    // The one local path that can be shown is shown as its folder; the opener is started
    // without waiting, so give any other call time to arrive as well.
    const auto calls = wait_recorded(sandbox, "xdg-open");
    QTest::qWait(400);
    EXPECT_EQ(sandbox.recorded("xdg-open"), (std::vector<std::vector<std::string>>{{"/tmp"}}));
    EXPECT_EQ(calls.size(), 1u);
    // No path to another host is drawn as a link.
    for (const char *host : {"files.example.net", "files\\share", "files/share"})
        EXPECT_TRUE(hrefs(QString::fromUtf8(host)).empty()) << host;
}

TEST_F(LinkTest, APathORVAActedOnIsOneLinkThatShowsItsFolder) {
    type_and_enter(QStringLiteral("buat folder Projek Baru"));
    ASSERT_TRUE(wait_until_ready());
    const fs::path made = sandbox.home() / "Projek Baru";
    ASSERT_TRUE(fs::is_directory(made)) << app->chat->messages().back().text.toStdString();
    const auto links = hrefs(QStringLiteral("Projek Baru"));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links.front(), QUrl::fromLocalFile(QString::fromStdString(made.string())).toString());

    click_on(QStringLiteral("Baru"));
    EXPECT_EQ(wait_recorded(sandbox, "xdg-open"), (std::vector<std::vector<std::string>>{{made.string()}}));

    type_and_enter(QStringLiteral("buat fail nota.txt"));
    ASSERT_TRUE(wait_until_ready());
    ASSERT_TRUE(fs::exists(sandbox.home() / "nota.txt"));
    click_on(QStringLiteral("nota.txt"));
    EXPECT_EQ(wait_recorded(sandbox, "xdg-open", 2),
              (std::vector<std::vector<std::string>>{{made.string()}, {sandbox.home().string()}}));
}

TEST_F(LinkTest, TheHelpTextsExamplePathsAreNoLinks) {
    type_and_enter(QStringLiteral("bantuan"));
    ASSERT_TRUE(wait_until_ready());
    ASSERT_TRUE(app->chat->messages().back().text.startsWith(QStringLiteral("ARAHAN ORVA")));
    EXPECT_TRUE(hrefs(QStringLiteral("C:\\")).empty());
}

} // namespace
} // namespace orva::test
