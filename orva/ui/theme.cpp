/*
 * Supplies the window's fonts, style sheet and run-time colours. Fonts depend on an order of
 * calls: register_font_substitutes fills Qt's application-wide substitution table, and font()
 * reads it each time it builds a font, so a font made earlier keeps the missing family's name.
 * Fixed colours go through the style sheet, while colours that change at run time go through a
 * widget's palette.
 */
#include "orva/ui/theme.hpp"

#include <QFontDatabase>
#include <QPalette>
#include <QStringList>
#include <QWidget>

namespace orva::theme {

// QFont::substitute returns the first substitute registered for a family, or the name itself if
// there is none. With Segoe UI missing and Liberation Sans installed, Face::ui gives Liberation
// Sans; with Segoe UI installed it gives Segoe UI.
QFont font(Face face, int points) {
    // Asking for the substitute itself, where one is registered, spares the font database a
    // search for the missing family on every new size.
    QFont f;
    // No default case: a Face added without a case here would keep the application's default
    // family.
    switch (face) {
    case Face::ui:
        f.setFamilies({QFont::substitute(FAMILY_UI)});
        break;
    case Face::ui_semibold:
        f.setFamilies({QFont::substitute(FAMILY_UI_SEMIBOLD)});
        f.setWeight(QFont::DemiBold);
        break;
    case Face::mono:
        f.setFamilies({QFont::substitute(FAMILY_MONO)});
        // Steers Qt to a fixed-width font if the family asked for cannot be found.
        f.setStyleHint(QFont::Monospace);
        break;
    }
    // Qt accepts only sizes above zero here.
    f.setPointSize(points);
    return f;
}

// Needs the application object to exist, since it queries the font database.
void register_font_substitutes() {
    // Closest in shape first: Liberation Sans keeps Segoe UI's narrow widths better than
    // DejaVu Sans, and DejaVu Sans Mono is drawn much like Consolas.
    struct Wanted {
        const char *family;
        QStringList candidates;
    };
    const Wanted wanted[] = {
        {FAMILY_UI, {"Liberation Sans", "DejaVu Sans", "Noto Sans"}},
        {FAMILY_UI_SEMIBOLD, {"Liberation Sans", "DejaVu Sans", "Noto Sans"}},
        {FAMILY_MONO, {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono"}},
    };
    // One list of the installed families: asking the font database family by family runs
    // fontconfig's whole rule set each time, which would cost more than the rest of start-up.
    const QStringList families = QFontDatabase::families();
    // Compares whole names without regard to case, so "DejaVu Sans Mono" does not count as "DejaVu
    // Sans".
    auto installed = [&families](const QString &family) { return families.contains(family, Qt::CaseInsensitive); };
    for (const auto &w : wanted) {
        // An installed family gets no entry, so font() goes on asking for it by its own name.
        if (installed(w.family))
            continue;
        // Keeps the order of the candidates, which matters because font() uses only the first. If
        // Liberation Sans is missing but the other two are there, the list is DejaVu Sans, Noto
        // Sans and the window gets DejaVu Sans.
        QStringList present;
        for (const auto &candidate : w.candidates)
            if (installed(candidate))
                present << candidate;
        // With no candidate installed the table stays as it is, and Qt's own font matching
        // decides.
        if (!present.isEmpty())
            QFont::insertSubstitutions(w.family, present);
    }
}

// The placeholders follow the argument list at the end: %1 is BG, %3 PANEL_2, %7 MUTED, so a new
// colour belongs after the last. Colours written out in the rules do not follow the constants: the
// mute button's green equals GREEN but has to be changed by hand. Among rules of equal specificity
// the later one wins, so states such as :checked stand after their base rule. The chat's scroll
// bar stays 14px wide despite the later general 12px, since its object name makes its rule more
// specific. Rules on a property such as "selected" need the widget polished again when the
// property changes.
QString style_sheet() {
    // One rule a line where it fits; the values are the theme's, in the order of the window.
    return QStringLiteral(R"qss(
#root, QFrame#main, QFrame#cards_content { background: %1; }
QFrame#sidebar { background: #06101a; border: 1px solid #102c3d; }
QPushButton[role="nav"] { background: #06101a; color: #a2b9c8; border: none; padding: 12px 18px; text-align: left; }
QPushButton[role="nav"][selected="true"] { background: %3; color: %4; }
QPushButton[role="nav"]:hover, QPushButton[role="nav"]:pressed { background: %3; color: %4; }
QFrame#divider { background: #173447; border: none; }
QFrame#footer { background: #071621; border: 1px solid #163447; }
QFrame#panel { background: %2; border: 1px solid #173447; }
QFrame#hero { background: %2; border: none; }
QFrame#chat_area { background: #07131e; border: none; }
QTextEdit#chat { background: #07131e; color: %5; border: none; selection-background-color: #14516a; }
QTextEdit#chat QScrollBar:vertical { background: #07131e; border: none; width: 14px; margin: 0; }
QTextEdit#chat QScrollBar::handle:vertical { background: %3; border: 1px solid #173447; min-height: 28px; }
QTextEdit#chat QScrollBar::add-line:vertical, QTextEdit#chat QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QTextEdit#chat QScrollBar::add-page:vertical, QTextEdit#chat QScrollBar::sub-page:vertical { background: none; }
QFrame[role="card"] { background: %2; border: 1px solid #173447; }
QPushButton[role="quick"] { background: #0b1b29; color: #b8cbd6; border: none; padding: 8px 12px; text-align: left; }
QPushButton[role="quick"]:hover, QPushButton[role="quick"]:pressed { background: #12344a; color: %4; }
QFrame#composer { background: %3; border: 1px solid #1d4b61; }
QPlainTextEdit#entry { background: %3; color: %5; border: none; padding: 0; selection-background-color: #14516a; }
QPushButton#send_button { background: %6; color: white; border: none; padding: 9px 16px; }
QPushButton#send_button:hover, QPushButton#send_button:pressed { background: #2f8aff; color: white; }
QPushButton#send_button:disabled { background: #10304f; color: %7; }
QPushButton#stop_button { background: #35171d; color: #ff5f70; border: 1px solid #5a2530; padding: 8px 14px; }
QPushButton#stop_button:hover, QPushButton#stop_button:pressed { background: #4a1e27; }
QPushButton#mute_button { background: #102a25; color: #47f5a6; border: none; padding: 5px 9px; }
QPushButton#mute_button:checked { background: #2c2717; color: #ffc857; }
QPushButton#stop_button:focus, QPushButton#mute_button:focus { text-decoration: underline; }
QPushButton[role="nav"]:focus, QPushButton[role="quick"]:focus, QPushButton#send_button:focus { text-decoration: underline; }
QPushButton[role="nav"]:focus, QPushButton[role="quick"]:focus { color: %4; }
QMenu { background: %2; color: %5; border: 1px solid #173447; padding: 4px 0; }
QMenu::item { padding: 5px 22px; background: transparent; }
QMenu::item:selected { background: #12344a; color: %4; }
QMenu::item:disabled { color: #4a6272; }
QMenu::separator { height: 1px; background: #173447; margin: 4px 8px; }
QDialog, QMessageBox { background: %2; }
QDialog QLabel, QMessageBox QLabel { color: %5; }
QPlainTextEdit#audit_rows { background: #07131e; color: %5; border: 1px solid #173447; selection-background-color: #14516a; }
QDialog QPushButton, QMessageBox QPushButton { background: %3; color: %5; border: 1px solid #1d4b61; padding: 6px 18px; }
QDialog QPushButton:hover, QDialog QPushButton:focus, QMessageBox QPushButton:hover { background: #12344a; color: %4; }
QScrollBar:vertical { background: #07131e; border: none; width: 12px; margin: 0; }
QScrollBar::handle:vertical { background: %3; border: 1px solid #173447; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QScrollBar:horizontal { background: #07131e; border: none; height: 12px; margin: 0; }
QScrollBar::handle:horizontal { background: %3; border: 1px solid #173447; min-width: 24px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; background: none; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }
)qss")
        .arg(BG, PANEL, PANEL_2, CYAN, TEXT, BLUE, MUTED);
}

// Starts from the widget's present palette, so the other roles keep their colours. Both roles are
// set because labels draw with WindowText and text views with Text. The colour goes to the active,
// inactive and disabled groups alike, so a disabled widget is not greyed. A style sheet rule that
// sets the same widget's colour takes precedence over the palette.
void set_text_colour(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void set_colours(QWidget *widget, const QColor &text, const QColor &background) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Window, background);
    widget->setPalette(palette);
    // A child widget normally lets its parent show through; without this the Window colour set
    // above would not be painted.
    widget->setAutoFillBackground(true);
}

} // namespace orva::theme
