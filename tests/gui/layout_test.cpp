// Sizes and proportions of the window at its two typical sizes.
#include <QFrame>

#include "orva/ui/orb.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

// Checks the window's geometry by mapping widgets into the root's coordinates and comparing the
// rectangles with fixed pixel values. The size test resizes the window to its parameter, lets the
// event loop apply the layout, then works from the sidebar and header through the body columns
// down to the composer, reusing the panel and cards rectangles as reference edges. The remaining
// tests check the opening size, the minimum and the caption, and reopen the window with a chosen
// access level to read its module rows.
QRect in_root(const QWidget *widget, const QWidget *root) {
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

class WindowSizeTest : public WindowTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(WindowSizeTest, KeepsTheFixedPartsAndSharesTheRest) {
    app->root->resize(GetParam());
    // Running the event loop lets the resize and the layouts that follow from it settle before
    // positions are read.
    QTest::qWait(50);
    ASSERT_EQ(app->root->size(), GetParam());
    auto *root = app->root.data();
    // findChild searches the whole tree below the root, and in_root dereferences what it returns,
    // so a name used here must exist in the window.
    auto find = [root](const char *name) { return root->findChild<QWidget *>(QString::fromLatin1(name)); };

    const QRect sidebar = in_root(find("sidebar"), root);
    EXPECT_EQ(sidebar, QRect(0, 0, 220, GetParam().height()));
    const QRect header = in_root(find("header"), root);
    EXPECT_EQ(header.height(), 78);
    EXPECT_EQ(header.left(), 220);
    EXPECT_EQ(header.width(), GetParam().width() - 220);

    // Body columns 3 : 2 between gaps of 28 at the edges and 10 + 10 between them.
    const QRect panel = in_root(find("panel"), root);
    const QRect cards = in_root(find("cards"), root);
    EXPECT_EQ(panel.left(), 220 + 28);
    // QRect::right() is the last pixel inside, left + width - 1, so + 1 steps just past the panel
    // before the gap of 20 is added.
    EXPECT_EQ(cards.left(), panel.right() + 1 + 20);
    EXPECT_EQ(cards.right(), GetParam().width() - 28 - 1);
    // Whole pixels cannot split 3 : 2 exactly. At width 980 the columns share 980 - 220 - 56 - 20
    // = 684, so 410 and 274 give 820 / 822 = 0.998, inside the tolerance.
    EXPECT_NEAR(panel.width() * 2.0 / (cards.width() * 3.0), 1.0, 0.005);
    EXPECT_EQ(panel.top(), 78);
    EXPECT_EQ(cards.top(), 78);
    EXPECT_EQ(cards.height(), panel.height());

    // Every quick command and the card's bottom line are on screen, none squeezed.
    for (auto *button : app->quick_buttons) {
        EXPECT_EQ(button->height(), button->sizeHint().height());
        EXPECT_LE(in_root(button, root).bottom(), cards.bottom());
    }
    EXPECT_LE(in_root(find("input_note"), root).bottom(), cards.bottom());

    // The orb and status line keep their size; the chat log takes the rest of the panel.
    const QRect orb = in_root(app->orb, root);
    EXPECT_EQ(orb.size(), QSize(ORB_WIDTH, ORB_HEIGHT));
    EXPECT_EQ(orb.center().x(), panel.center().x());
    const QRect hero = in_root(find("hero"), root);
    const QRect chat_area = in_root(find("chat_area"), root);
    const QRect chat = in_root(app->chat, root);
    EXPECT_EQ(chat_area.top(), hero.bottom() + 1);
    // Both bottoms are inclusive pixels, so the difference is the plain inset: 13 here, and 15 at
    // the left and right.
    EXPECT_EQ(chat_area.bottom(), panel.bottom() - 1 - 12);
    EXPECT_EQ(chat_area.left(), panel.left() + 1 + 14);
    EXPECT_EQ(chat_area.right(), panel.right() - 1 - 14);
    EXPECT_EQ(chat, chat_area);
    EXPECT_GT(chat.height(), 150);

    // The composer sits at the bottom, as wide as the body.
    const QRect composer = in_root(find("composer"), root);
    EXPECT_EQ(composer.bottom(), GetParam().height() - 24 - 1);
    EXPECT_EQ(composer.left(), panel.left());
    EXPECT_EQ(composer.right(), cards.right());
    EXPECT_EQ(panel.bottom() + 1 + 22, composer.top());
}

INSTANTIATE_TEST_SUITE_P(MinimumAndInitial, WindowSizeTest, ::testing::Values(QSize(980, 680), QSize(1240, 780)),
                         [](const auto &info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST_F(WindowTest, CannotBeMadeSmallerThanTheMinimum) {
    EXPECT_EQ(app->root->size(), QSize(1240, 780));
    EXPECT_EQ(app->root->minimumSize(), QSize(980, 680));
    EXPECT_EQ(app->root->windowTitle(), QString::fromUtf8("ORVA AI \u2014 Desktop Assistant"));
    auto *caption = app->root->findChild<QWidget *>(QStringLiteral("caption"));
    ASSERT_NE(caption, nullptr);
    // The size must equal the hint, so text that outgrows a fixed box would show up here.
    EXPECT_EQ(caption->geometry(), QRect(QPoint(23, 70), caption->sizeHint()));
}

class AccessRowTest : public WindowTest, public ::testing::WithParamInterface<std::pair<bool, const char *>> {
  protected:
    void SetUp() override {
        AppParts parts;
        // GetParam() is static, so the lambda needs no capture.
        parts.is_admin = [] { return GetParam().first; };
        open_window(std::move(parts));
    }
};

TEST_P(AccessRowTest, NamesTheAccessLevelFoundAtStart) {
    QStringList rows;
    for (auto *label : app->root->findChildren<QLabel *>(QStringLiteral("module_row")))
        rows << label->text();
    // Comparing the whole list also catches a missing, extra or reordered row.
    EXPECT_EQ(rows, (QStringList{"TEXT INTERFACE", "GOOGLE SEARCH", "WINDOWS CONTROL", GetParam().second}));
}

INSTANTIATE_TEST_SUITE_P(Elevation, AccessRowTest,
                         ::testing::Values(std::make_pair(false, "WINDOWS ACCESS"),
                                           std::make_pair(true, "ADMIN ACCESS")),
                         [](const auto &info) { return std::string(info.param.first ? "Elevated" : "NotElevated"); });

} // namespace
} // namespace orva::test
