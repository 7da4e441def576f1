/*
 * Provides a text entry that submits on Enter, grows with its content up to a limit, recalls
 * earlier lines with the arrow keys and paints its own blinking cursor. Changes of the document's
 * size drive the height, and cursor moves and focus drive the blinking. The history position runs
 * from 0 to the history's size, where the size itself stands for the draft being typed.
 */
#include "orva/ui/command_entry.hpp"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>

#include "orva/ui/theme.hpp"

namespace orva {
namespace {

// Beyond this many lines the entry scrolls instead of pushing the chat up further.
constexpr int MAX_VISIBLE_LINES = 5;
constexpr int CURSOR_WIDTH = 2;

} // namespace

CommandEntry::CommandEntry(QWidget *parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar only once the text is taller than the entry may grow.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
    // The style's cursor is drawn inverted over the text; paintEvent draws ours instead.
    setCursorWidth(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout reports each change in line count, including those from wrapping at a new width,
    // so the height needs no other trigger.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fit_height(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { restart_blink(); });
    connect(&blink_, &QTimer::timeout, this, [this] {
        cursor_shown_ = !cursor_shown_;
        viewport()->update();
    });
}

// setPlainText leaves the cursor at the start. Moving it to the end also means that after
// recalling a text of several lines, Down goes on through the history while Up first moves within
// the text.
void CommandEntry::setText(const QString &text) {
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void CommandEntry::set_history(QStringList lines) {
    history_ = std::move(lines);
    walk_index_ = history_.size();
}

void CommandEntry::remember(const QString &line) {
    // Only a repeat of the newest line is skipped; the same line further back is stored again.
    if (history_.isEmpty() || history_.back() != line)
        history_.push_back(line);
    walk_index_ = history_.size();
    draft_.clear();
}

bool CommandEntry::walk(int step) {
    const qsizetype next = walk_index_ + step;
    if (next < 0 || next > history_.size() || history_.isEmpty())
        return false;
    if (walk_index_ == history_.size())
        draft_ = text();
    walk_index_ = next;
    setText(walk_index_ == history_.size() ? draft_ : history_[walk_index_]);
    return true;
}

void CommandEntry::keyPressEvent(QKeyEvent *event) {
    // Keys of the numeric keypad, and arrow keys on macOS, carry this modifier and would otherwise
    // fail the comparison with NoModifier.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods & Qt::ShiftModifier) {
            // A newline starts a new block, which the block tests for the arrow keys count. The
            // widget's own handling would insert a line separator inside the same block.
            textCursor().insertText(QStringLiteral("\n"));
        } else if (on_submit) {
            on_submit();
        }
        event->accept();
        return;
    case Qt::Key_Up:
        // Only from the first line: within a text of several lines the arrows move the cursor.
        if (mods == Qt::NoModifier && textCursor().blockNumber() == 0 && walk(-1)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Down:
        if (mods == Qt::NoModifier && textCursor().blockNumber() == document()->blockCount() - 1 && walk(+1)) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CommandEntry::insertFromMimeData(const QMimeData *source) {
    // Plain text only, with every kind of line break kept as one.
    QString text = source->text();
    // Pairs have to go first: replacing single carriage returns before them would turn each pair
    // into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    textCursor().insertText(text);
    ensureCursorVisible();
}

int CommandEntry::height_for_lines(int lines) const {
    const QMargins m = contentsMargins();
    return lines * fontMetrics().lineSpacing() + static_cast<int>(2 * document()->documentMargin()) + m.top() +
           m.bottom() + 2 * frameWidth();
}

QSize CommandEntry::sizeHint() const {
    // QPlainTextEdit's layout gives the document height in lines, not pixels. An empty result
    // counts as 1 line, and 9 lines are shown as 5.
    const int lines =
        std::clamp(static_cast<int>(document()->documentLayout()->documentSize().height()), 1, MAX_VISIBLE_LINES);
    return {QPlainTextEdit::sizeHint().width(), height_for_lines(lines)};
}

QSize CommandEntry::minimumSizeHint() const {
    return {QPlainTextEdit::minimumSizeHint().width(), height_for_lines(1)};
}

void CommandEntry::fit_height() {
    const bool overflowing = document()->documentLayout()->documentSize().height() > MAX_VISIBLE_LINES;
    setVerticalScrollBarPolicy(overflowing ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int wanted = sizeHint().height();
    // The minimum is compared too, because the height can already match by chance before it has
    // been fixed.
    if (height() != wanted || minimumHeight() != wanted)
        setFixedHeight(wanted);
}

void CommandEntry::restart_blink() {
    cursor_shown_ = true;
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers on and off together, so 1000 ms toggles every 500. At zero or below
    // the timer is not started here and the cursor is simply shown.
    if (hasFocus() && flash > 0)
        blink_.start(flash / 2);
    viewport()->update();
}

void CommandEntry::focusInEvent(QFocusEvent *event) {
    QPlainTextEdit::focusInEvent(event);
    restart_blink();
}

void CommandEntry::focusOutEvent(QFocusEvent *event) {
    QPlainTextEdit::focusOutEvent(event);
    blink_.stop();
    cursor_shown_ = false;
    viewport()->update();
}

void CommandEntry::paintEvent(QPaintEvent *event) {
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus() || !cursor_shown_ || isReadOnly())
        return;
    QRect bar = cursorRect();
    // The widget's cursor width is 0, so the rectangle needs a width of its own to be visible.
    bar.setWidth(CURSOR_WIDTH);
    QPainter painter(viewport());
    painter.fillRect(bar, QColor(theme::CYAN));
}

} // namespace orva
