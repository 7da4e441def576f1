// Where every widget of the window stands and how it looks. What the widgets do is in app.cpp.
#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>
#include <vector>

#include "orva/ui/app.hpp"
#include "orva/ui/chat_log.hpp"
#include "orva/ui/command_entry.hpp"
#include "orva/ui/orb.hpp"
#include "orva/ui/texts.hpp"
#include "orva/ui/theme.hpp"

namespace orva {
namespace {

using theme::Face;

// The sidebar keeps this width and the header this height whatever their content.
constexpr int SIDEBAR_WIDTH = 220;
constexpr int HEADER_HEIGHT = 78;

// The design's labels carry their toolkit's default frame: a 2-pixel border and 1 pixel of
// padding on every side, which the spacing of the whole window takes for granted.
constexpr int LABEL_BORDER = 2;
constexpr int LABEL_INSET = LABEL_BORDER + 1;

QLabel *label(const QString &text, const QFont &font, const char *colour) {
    auto *l = new QLabel(text);
    l->setFont(font);
    l->setContentsMargins(LABEL_INSET, LABEL_INSET, LABEL_INSET, LABEL_INSET);
    theme::set_text_colour(l, QColor(colour));
    return l;
}

QFrame *frame(const char *name) {
    auto *f = new QFrame;
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

QVBoxLayout *column(QWidget *owner) {
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QHBoxLayout *row(QWidget *owner = nullptr) {
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Adds `widget` with empty space around it: the gaps of the design, outside the widget.
void add_gapped(QBoxLayout *layout, QWidget *widget, int left, int top, int right, int bottom, int stretch = 0,
                Qt::Alignment alignment = {}) {
    auto *box = new QVBoxLayout;
    box->setContentsMargins(left, top, right, bottom);
    box->setSpacing(0);
    box->addWidget(widget, 0, alignment);
    layout->addLayout(box, stretch);
}

void add_gapped(QBoxLayout *layout, QLayout *inner, int left, int top, int right, int bottom, int stretch = 0) {
    inner->setContentsMargins(left, top, right, bottom);
    layout->addLayout(inner, stretch);
}

// `name` is what a screen reader says: the label without its decorative glyphs.
QPushButton *flat_button(const QString &text, const char *role, const QFont &font, const QString &name) {
    auto *button = new QPushButton(text);
    button->setProperty("role", QString::fromLatin1(role));
    button->setFont(font);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Reached with Tab and pressed with Space or Enter; a mouse click leaves the focus where
    // it was, in the entry.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoDefault(true);
    button->setAccessibleName(name);
    return button;
}

// Shows the right column's cards in the height there is. When they do not fit, their vertical
// gaps and the quick-command buttons' inner margins shrink step by step until they do, so
// that every button and the card's bottom line stay on screen on small and scaled screens;
// below the last step the column is cut off at the bottom instead of squeezing its rows over
// one another.
class FittingColumn : public QWidget {
  public:
    explicit FittingColumn(QWidget *content) : content_(content) { content_->setParent(this); }

    QSize sizeHint() const override { return content_->sizeHint(); }
    QSize minimumSizeHint() const override { return {content_->minimumSizeHint().width(), 0}; }

  protected:
    void resizeEvent(QResizeEvent *) override {
        // Back to the roomiest look that fits; every hint below is computed on the spot.
        int level = 0;
        apply(level);
        while (level + 1 < LEVELS && content_->minimumSizeHint().height() > height())
            apply(++level);
        content_->setGeometry(0, 0, width(), std::max(height(), content_->minimumSizeHint().height()));
    }

  private:
    static constexpr int LEVELS = 4;

    void apply(int level) {
        if (level == level_)
            return;
        level_ = level;
        if (roomy_gaps_.empty())
            for (auto *layout : content_->findChildren<QLayout *>())
                roomy_gaps_.emplace_back(layout, layout->contentsMargins());
        // Each step keeps this share of the vertical gaps, and this inner height of the buttons.
        static constexpr int KEPT_QUARTERS[LEVELS] = {4, 2, 1, 0};
        static constexpr int BUTTON_PADDING[LEVELS] = {8, 6, 3, 2};
        const int kept = KEPT_QUARTERS[level];
        for (auto &[layout, m] : roomy_gaps_)
            layout->setContentsMargins(m.left(), m.top() * kept / 4, m.right(), m.bottom() * kept / 4);
        content_->setStyleSheet(
            level == 0
                ? QString()
                : QStringLiteral("QPushButton[role=\"quick\"] { padding: %1px 12px; }").arg(BUTTON_PADDING[level]));
        for (auto &entry : roomy_gaps_)
            entry.first->invalidate();
    }

    QWidget *content_;
    int level_ = 0;
    std::vector<std::pair<QLayout *, QMargins>> roomy_gaps_;
};

// A card of the right column: its frame, and the column its rows go into under the title.
QFrame *card(const QString &title, int title_gap_below, QVBoxLayout *&rows) {
    auto *c = new QFrame;
    c->setProperty("role", QStringLiteral("card"));
    rows = column(c);
    add_gapped(rows, label(title, theme::font(Face::ui_semibold, 10), theme::TEXT), 16, 15, 16, title_gap_below);
    return c;
}

} // namespace

void ORVAApp::_build_ui() {
    auto *grid = row(root);
    grid->addWidget(_build_sidebar());
    grid->addWidget(_build_main(), 1);
}

QWidget *ORVAApp::_build_sidebar() {
    auto *sidebar = frame("sidebar");
    sidebar->setFixedWidth(SIDEBAR_WIDTH);
    auto *layout = column(sidebar);

    // The name's first letter larger and in the accent colour; the rest sits lower beside it.
    // The two labels touch, so the name reads as one word.
    auto *logo = row();
    auto *first = label(QStringLiteral("O"), theme::font(Face::ui_semibold, 31), theme::CYAN);
    first->setContentsMargins(LABEL_INSET, LABEL_INSET, 0, LABEL_INSET);
    first->setObjectName(QStringLiteral("logo_first"));
    logo->addWidget(first, 0, Qt::AlignTop);
    auto *rest = new QVBoxLayout;
    rest->setContentsMargins(0, 7, 0, 0);
    auto *others = label(QStringLiteral("RVA"), theme::font(Face::ui_semibold, 25), theme::TEXT);
    others->setContentsMargins(0, LABEL_INSET, LABEL_INSET, LABEL_INSET);
    others->setObjectName(QStringLiteral("logo_rest"));
    rest->addWidget(others, 0, Qt::AlignTop);
    rest->addStretch();
    logo->addLayout(rest);
    logo->addStretch();
    add_gapped(layout, logo, 22, 25, 22, 30);

    struct Nav {
        const char *icon;
        const char *label;
        std::function<void()> action;
    };
    const Nav navs[] = {
        {"\u25c9", "Command Center", [this] { _focus_entry(); }},
        {"\u2301", "System Status", [this] { _show_system_status(); }},
        {"\u25a4", "Audit Log", [this] { _show_audit(); }},
        // A button takes "&" as the mark of a shortcut key; "&&" shows the ampersand itself.
        {"?", "Help && Commands", [this] { _show_help(); }},
    };
    for (std::size_t i = 0; i < std::size(navs); ++i) {
        const auto text = QStringLiteral(" ") + QString::fromUtf8(navs[i].icon) + QStringLiteral("    ") +
                          QString::fromUtf8(navs[i].label);
        auto *button = flat_button(text, "nav", theme::font(Face::ui_semibold, 10),
                                   QString::fromUtf8(navs[i].label).replace(QStringLiteral("&&"), QStringLiteral("&")));
        // The first button keeps the selected look; the selection never moves.
        button->setProperty("selected", i == 0);
        QObject::connect(button, &QPushButton::clicked, root, navs[i].action);
        nav_buttons[i] = button;
        add_gapped(layout, button, 10, 2, 10, 2);
    }

    auto *divider = frame("divider");
    divider->setFixedHeight(1);
    add_gapped(layout, divider, 20, 22, 20, 22);

    add_gapped(layout, label(QStringLiteral("CORE MODULES"), theme::font(Face::ui_semibold, 8), theme::MUTED), 24, 0,
               24, 0);
    const QString access =
        parts_.is_admin && parts_.is_admin() ? QStringLiteral("ADMIN ACCESS") : QStringLiteral("WINDOWS ACCESS");
    for (const QString &name : {QStringLiteral("TEXT INTERFACE"), QStringLiteral("GOOGLE SEARCH"),
                                QStringLiteral("WINDOWS CONTROL"), access}) {
        auto *module = row();
        module->addWidget(label(QStringLiteral("\u25cf"), theme::font(Face::ui, 8), theme::GREEN));
        module->addSpacing(9);
        auto *name_label = label(name, theme::font(Face::ui, 8), "#9db2bf");
        name_label->setObjectName(QStringLiteral("module_row"));
        module->addWidget(name_label);
        module->addStretch();
        add_gapped(layout, module, 24, 8, 24, 8);
    }
    layout->addStretch(1);

    auto *footer = frame("footer");
    auto *footer_row = row(footer);
    add_gapped(footer_row, label(QStringLiteral("\u25cf"), theme::font(Face::ui, 10), theme::GREEN), 12, 11, 7, 11);
    footer_row->addWidget(label(QStringLiteral("ORVA CORE ONLINE\nv0.1 \u2022 LOCAL FIRST"),
                                theme::font(Face::ui_semibold, 8), theme::TEXT));
    footer_row->addStretch();
    add_gapped(layout, footer, 14, 16, 14, 16);

    // The caption lies in the space under the logo, outside the top-to-bottom flow.
    auto *caption = label(QStringLiteral("AI DESKTOP SYSTEM"), theme::font(Face::ui, 8), theme::MUTED);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setParent(sidebar);
    caption->move(23, 70);
    caption->adjustSize();
    caption->raise();
    return sidebar;
}

QWidget *ORVAApp::_build_main() {
    auto *main = frame("main");
    auto *layout = column(main);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(HEADER_HEIGHT);
    auto *header_row = row(header);
    header_row->setContentsMargins(28, 0, 28, 0);
    add_gapped(header_row, label(QStringLiteral("COMMAND CENTER"), theme::font(Face::ui_semibold, 15), theme::TEXT), 0,
               23, 0, 0, 0, Qt::AlignTop);
    header_row->addStretch(1);
    ai_badge = new QLabel(QString::fromUtf8(BADGE_CHECKING.text));
    ai_badge->setFont(theme::font(Face::ui_semibold, 8));
    // Its own inner margins of 7 by 5 replace the default padding, inside the same border.
    ai_badge->setContentsMargins(7 + LABEL_BORDER, 5 + LABEL_BORDER, 7 + LABEL_BORDER, 5 + LABEL_BORDER);
    theme::set_colours(ai_badge, QColor(BADGE_CHECKING.colour), QColor(BADGE_CHECKING.background));
    add_gapped(header_row, _build_mute_button(), 0, 20, 0, 0, 0, Qt::AlignTop);
    add_gapped(header_row, ai_badge, 12, 22, 18, 0, 0, Qt::AlignTop);
    clock_label = label(QString(), theme::font(Face::mono, 10), theme::MUTED);
    add_gapped(header_row, clock_label, 0, 24, 0, 0, 0, Qt::AlignTop);
    layout->addWidget(header);

    // The body's two columns share the width 3 : 2; the gaps between them are 10 + 10.
    auto *body = row();
    body->setSpacing(20);
    add_gapped(layout, body, 28, 0, 28, 22, 1);

    auto *panel = frame("panel");
    auto *panel_column = column(panel);
    auto *hero = frame("hero");
    auto *hero_column = column(hero);
    orb = new OrbView;
    add_gapped(hero_column, orb, 0, 3, 0, 0, 0, Qt::AlignHCenter);
    status_label = label(QString::fromUtf8(STATUS_READY), theme::font(Face::mono, 9), theme::CYAN);
    status_label->setObjectName(QStringLiteral("status_label"));
    status_label->setAccessibleName(QStringLiteral("Status: READY, MENUNGGU ARAHAN"));
    add_gapped(hero_column, status_label, 0, 0, 0, 10, 0, Qt::AlignHCenter);
    panel_column->addWidget(hero);

    auto *chat_area = frame("chat_area");
    auto *chat_row = row(chat_area);
    chat = new ChatLog;
    chat->setObjectName(QStringLiteral("chat"));
    chat->setAccessibleName(QStringLiteral("Log perbualan"));
    chat->setReadOnly(true);
    chat->setFont(theme::font(Face::ui, 10));
    chat->setFrameShape(QFrame::NoFrame);
    chat->setLineWrapMode(QTextEdit::WidgetWidth);
    // At word boundaries, and inside a word (an address, a path) longer than the line.
    chat->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    chat->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    chat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Links open through the log's own click handling: the toolkit's would select them first.
    chat->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    chat->viewport()->setCursor(Qt::ArrowCursor);
    chat->setFocusPolicy(Qt::StrongFocus);
    chat->setTabChangesFocus(true);
    auto *chat_column = column(nullptr);
    chat_column->addWidget(chat, 1);
    // Lines sent while another runs, in the order they will run.
    waiting_label = label(QString(), theme::font(Face::mono, 8), theme::MUTED);
    waiting_label->setObjectName(QStringLiteral("waiting_label"));
    waiting_label->setWordWrap(true);
    // Its gaps are its own margins, so that hidden it takes no room from the chat.
    waiting_label->setContentsMargins(16, 4, 16, 0);
    waiting_label->hide();
    chat_column->addWidget(waiting_label);
    chat_row->addLayout(chat_column);
    add_gapped(panel_column, chat_area, 14, 0, 14, 12, 1);
    // Both columns ask for no width of their own, so the 3 : 2 share holds at every size.
    panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    body->addWidget(panel, 3);

    auto *cards = new FittingColumn(_build_status_cards());
    cards->setObjectName(QStringLiteral("cards"));
    cards->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    body->addWidget(cards, 2);

    add_gapped(layout, _build_composer(), 28, 0, 28, 24);
    return main;
}

QWidget *ORVAApp::_build_status_cards() {
    auto *cards = frame("cards_content");
    auto *layout = column(cards);

    QVBoxLayout *rows = nullptr;
    auto *telemetry = card(QStringLiteral("SYSTEM TELEMETRY"), 6, rows);
    ram_value = _metric(rows, QStringLiteral("MEMORY LOAD"), QStringLiteral("--%"));
    disk_value = _metric(rows, QStringLiteral("DISK FREE"), QStringLiteral("-- GB"));
    cpu_value = _metric(rows, QStringLiteral("LOGICAL CPU"), QStringLiteral("--"));
    add_gapped(layout, telemetry, 0, 0, 0, 12);

    auto *security = card(QStringLiteral("SECURITY PROTOCOL"), 8, rows);
    struct Tier {
        const char *colour;
        const char *name;
        const char *note;
    };
    const Tier tiers[] = {
        {theme::GREEN, "SAFE", "Jalankan terus"},
        {theme::AMBER, "SENSITIVE", "Maklum & semak"},
        {theme::RED, "CRITICAL", "Pengesahan wajib"},
    };
    const auto tier_font = theme::font(Face::ui_semibold, 8);
    // Ten characters of text, measured as the toolkit measures them (the width of "0").
    const int tier_width = QFontMetrics(tier_font).horizontalAdvance(QLatin1Char('0')) * 10 + 2 * LABEL_INSET;
    for (const auto &tier : tiers) {
        auto *tier_row = row();
        tier_row->addWidget(label(QStringLiteral("\u25cf"), theme::font(Face::ui, 8), tier.colour));
        auto *name = label(QString::fromUtf8(tier.name), tier_font, tier.colour);
        name->setFixedWidth(tier_width);
        add_gapped(tier_row, name, 7, 0, 7, 0);
        tier_row->addStretch(1);
        tier_row->addWidget(label(QString::fromUtf8(tier.note), theme::font(Face::ui, 8), theme::MUTED));
        add_gapped(rows, tier_row, 16, 4, 16, 4);
    }
    add_gapped(rows, label(QStringLiteral("Delete \u2192 Recycle Bin"), theme::font(Face::mono, 8), "#aec1cd"), 16, 8,
               16, 14);
    add_gapped(layout, security, 0, 0, 0, 12);

    auto *quick = card(QStringLiteral("QUICK COMMANDS"), 8, rows);
    struct Quick {
        const char *label;
        const char *command;
    };
    const Quick commands[] = {
        {"Buka Notepad", "buka notepad"},
        {"Status Sistem", "status sistem"},
        {"Ambil Screenshot", "ambil screenshot"},
        // The trailing space keeps it in the entry for the user to finish.
        {"Cari Fail", "cari fail "},
    };
    for (const auto &command : commands) {
        auto *button = flat_button(QStringLiteral("\u203a  ") + QString::fromUtf8(command.label), "quick",
                                   theme::font(Face::ui, 9), QString::fromUtf8(command.label));
        const QString text = QString::fromUtf8(command.command);
        QObject::connect(button, &QPushButton::clicked, root, [this, text] { _quick_command(text); });
        quick_buttons.push_back(button);
        add_gapped(rows, button, 14, 3, 14, 3);
    }
    rows->addStretch(1);
    auto *input_note =
        label(QStringLiteral("INPUT: PAPAN KEKUNCI SAHAJA"), theme::font(Face::ui_semibold, 8), theme::GREEN);
    input_note->setObjectName(QStringLiteral("input_note"));
    add_gapped(rows, input_note, 16, 16, 16, 16);
    layout->addWidget(quick, 1);
    return cards;
}

QLabel *ORVAApp::_metric(QVBoxLayout *card_rows, const QString &name, const QString &initial) {
    auto *metric = row();
    metric->addWidget(label(name, theme::font(Face::ui, 8), theme::MUTED));
    metric->addStretch(1);
    auto *value = label(initial, theme::font(Face::mono, 10), theme::CYAN);
    metric->addWidget(value);
    add_gapped(card_rows, metric, 16, 5, 16, 5);
    return value;
}

QWidget *ORVAApp::_build_composer() {
    auto *composer = frame("composer");
    auto *layout = row(composer);
    entry = new CommandEntry;
    entry->setObjectName(QStringLiteral("entry"));
    entry->setFont(theme::font(Face::ui, 11));
    entry->setPlaceholderText(QString::fromUtf8(PLACEHOLDER));
    entry->setAccessibleName(QStringLiteral("Arahan atau soalan untuk ORVA"));
    entry->setAccessibleDescription(QStringLiteral("Enter menghantar; Shift+Enter menambah baris baharu"));
    add_gapped(layout, entry, 18, 16, 8, 16, 1, Qt::AlignVCenter);
    send_button = flat_button(QStringLiteral("EXECUTE  \u279c"), "send", theme::font(Face::ui_semibold, 9),
                              QStringLiteral("Execute: hantar arahan"));
    send_button->setObjectName(QStringLiteral("send_button"));
    add_gapped(layout, send_button, 5, 0, 10, 0, 0, Qt::AlignVCenter);
    stop_button = flat_button(QString::fromUtf8(STOP_BUTTON), "send", theme::font(Face::ui_semibold, 9),
                              QStringLiteral("Henti: hentikan arahan yang sedang berjalan (Esc)"));
    stop_button->setObjectName(QStringLiteral("stop_button"));
    stop_button->hide();
    add_gapped(layout, stop_button, 0, 0, 10, 0, 0, Qt::AlignVCenter);
    return composer;
}

} // namespace orva
