// A model's answer is drawn from its Markdown: headings, emphasis, lists, links and code in the
// theme's monospaced font, while the text kept, copied and spoken stays as the model wrote it.
// Other replies are drawn as they are written.
#include <QScrollBar>
#include <QTextFragment>
#include <QTextList>

#include "orva/ui/markdown_text.hpp"
#include "orva/ui/theme.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

// Sends one Markdown reply through the window and inspects the text document the chat log builds
// from it. The fixture picks out the blocks of the newest message, then looks up the character
// format of a piece of text to judge font, weight and link target. The same answer is sent once as
// a model's reply and once with no provider, so the provider alone accounts for the difference in
// drawing. The last test checks the text preparation directly, without a window.
const char *const ANSWER = "## Langkah memasang\n"
                           "\n"
                           "Ini **penting**: jalankan `pasang.sh` dahulu.\n"
                           "\n"
                           "- Muat turun dari [laman rasmi](https://contoh.my/muat)\n"
                           "- Simpan di /tmp/pasang.sh\n"
                           "\n"
                           "```bash\n"
                           "chmod +x pasang.sh\n"
                           "./pasang.sh \\\\pelayan\\kongsi\n"
                           "```\n";

class MarkdownTest : public WindowTest {
  protected:
    // The blocks of the newest message's text, its heading line left out.
    std::vector<QTextBlock> newest_body() const {
        // Blocks carry the index of their message as a property, so the newest message is found by
        // count - 1.
        const int index = static_cast<int>(app->chat->messages().size()) - 1;
        std::vector<QTextBlock> blocks;
        for (auto block = app->chat->document()->begin(); block.isValid(); block = block.next())
            if (block.blockFormat().property(CHAT_MESSAGE_PROPERTY).toInt() == index &&
                chat_block_style(block) == "body")
                blocks.push_back(block);
        return blocks;
    }

    // A fragment is a run of text with a single format, so text that crosses a change of format is
    // not found and gives nullopt. The callers dereference the result, so they must pass text
    // lying within one run.
    static std::optional<QTextCharFormat> format_of(const QTextBlock &block, const QString &text) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains(text))
                return it.fragment().charFormat();
        return std::nullopt;
    }

    // The family list is compared whole with the theme's. The size 10 serves just to build a font
    // and plays no part in the result.
    static bool is_mono(const QTextCharFormat &format) {
        return format.fontFamilies().toStringList() == theme::font(theme::Face::mono, 10).families() &&
               format.fontFixedPitch();
    }
};

TEST_F(MarkdownTest, AModelAnswerIsDrawnFromItsMarkdownAndKeepsItsText) {
    // The provider must be set before the message is sent, as it marks the reply as a model's.
    core->provider = Provider::google;
    core->set_reply(ANSWER);
    type_and_enter(QStringLiteral("bagaimana memasang?"));
    ASSERT_TRUE(wait_until_ready());
    EXPECT_EQ(app->chat->messages().back().text, QString::fromUtf8(ANSWER));
    EXPECT_EQ(spoken.back(), ANSWER);

    const auto blocks = newest_body();
    std::vector<QString> texts;
    for (const auto &block : blocks)
        texts.push_back(block.text());
    // This must be an ASSERT, since the lines below index blocks 0 to 5. Blank lines and the code
    // fences leave no blocks of their own, and the code line keeps both of its leading
    // backslashes.
    ASSERT_EQ(texts, (std::vector<QString>{
                         QStringLiteral("Langkah memasang"), QStringLiteral("Ini penting: jalankan pasang.sh dahulu."),
                         QStringLiteral("Muat turun dari laman rasmi"), QStringLiteral("Simpan di /tmp/pasang.sh"),
                         QStringLiteral("chmod +x pasang.sh"), QStringLiteral("./pasang.sh \\\\pelayan\\kongsi")}));

    EXPECT_EQ(blocks[0].blockFormat().headingLevel(), 2);
    EXPECT_GE(format_of(blocks[1], QStringLiteral("penting"))->fontWeight(), QFont::Bold);
    EXPECT_FALSE(is_mono(*format_of(blocks[1], QStringLiteral("Ini"))));
    EXPECT_TRUE(is_mono(*format_of(blocks[1], QStringLiteral("pasang.sh"))));
    for (int i : {2, 3}) {
        ASSERT_NE(blocks[i].textList(), nullptr);
        EXPECT_EQ(blocks[i].textList()->format().style(), QTextListFormat::ListDisc);
    }
    // Sharing one list object shows that the items form one list, not two lists of one item.
    EXPECT_EQ(blocks[2].textList(), blocks[3].textList());
    for (int i : {4, 5})
        EXPECT_TRUE(is_mono(*format_of(blocks[i], blocks[i].text()))) << blocks[i].text().toStdString();

    // The model's link and the path it named are links; the code's host path is not.
    EXPECT_EQ(format_of(blocks[2], QStringLiteral("laman rasmi"))->anchorHref(),
              QStringLiteral("https://contoh.my/muat"));
    EXPECT_EQ(format_of(blocks[3], QStringLiteral("/tmp/pasang.sh"))->anchorHref(),
              QStringLiteral("file:///tmp/pasang.sh"));
    EXPECT_FALSE(format_of(blocks[5], QStringLiteral("pelayan"))->isAnchor());

    // Setting the variable to a file path saves a picture of the window there. Scrolling down and
    // waiting lets the end of the answer be painted first.
    if (const QByteArray shot = qgetenv("ORVA_MARKDOWN_SHOT"); !shot.isEmpty()) {
        app->chat->verticalScrollBar()->setValue(app->chat->verticalScrollBar()->maximum());
        QTest::qWait(50);
        EXPECT_TRUE(app->root->grab().save(QString::fromLocal8Bit(shot)));
    }
}

TEST_F(MarkdownTest, RepliesNoModelWroteAreDrawnAsWritten) {
    core->provider = Provider::none;
    core->set_reply(ANSWER);
    type_and_enter(QStringLiteral("bagaimana memasang?"));
    ASSERT_TRUE(wait_until_ready());
    const auto blocks = newest_body();
    ASSERT_FALSE(blocks.empty());
    // The heading marks are still in the text, so the Markdown was not interpreted.
    EXPECT_EQ(blocks.front().text(), QStringLiteral("## Langkah memasang"));
    EXPECT_FALSE(app->chat->messages().back().markdown);
}

TEST(MarkdownSource, BackslashesStayAndImagesBecomeLinksOutsideCode) {
    struct Case {
        QString written;
        QString read;
    };
    // Outside code a backslash is doubled, because a Markdown reader turns the pair back into one:
    // C:\b becomes C:\\b. Inside code it is literal and stays single. A code span ends at a run of
    // as many backticks as opened it, so the lone backtick within the double pair closes nothing,
    // and a fence of tildes is not closed by one of backticks. Escaping the exclamation mark
    // leaves an ordinary link behind it.
    const Case cases[] = {
        {QStringLiteral("\\\\pelayan\\kongsi"), QStringLiteral("\\\\\\\\pelayan\\\\kongsi")},
        {QStringLiteral("C:\\Users\\Ali\\*.txt"), QStringLiteral("C:\\\\Users\\\\Ali\\\\*.txt")},
        {QStringLiteral("![gambar](//pelayan/a.png)"), QStringLiteral("\\![gambar](//pelayan/a.png)")},
        {QStringLiteral("`C:\\a` dan C:\\b"), QStringLiteral("`C:\\a` dan C:\\\\b")},
        {QStringLiteral("``a ` \\b`` \\c"), QStringLiteral("``a ` \\b`` \\\\c")},
        // A backtick with no partner is plain text.
        {QStringLiteral("`C:\\a"), QStringLiteral("`C:\\\\a")},
        {QStringLiteral("```\nC:\\a\n```\nC:\\b"), QStringLiteral("```\nC:\\a\n```\nC:\\\\b")},
        {QStringLiteral("~~~~\n```\n\\x\n~~~~\n\\y"), QStringLiteral("~~~~\n```\n\\x\n~~~~\n\\\\y")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(markdown_source(c.written), c.read) << c.written.toStdString();
}

} // namespace
} // namespace orva::test
