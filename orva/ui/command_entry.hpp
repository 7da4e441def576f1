#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace orva {

// Where the user types. Enter sends; Shift+Enter adds a line break, and pasted text keeps its
// line breaks, so a script pasted over several lines arrives whole. Up and Down walk the lines
// sent before, like a shell. The entry grows with its lines up to a few, then scrolls. Its
// insertion cursor is drawn in the theme's accent colour rather than the style's inverted bar.
class CommandEntry : public QPlainTextEdit {
  public:
    explicit CommandEntry(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    // Replaces the text and puts the cursor at its end.
    void setText(const QString &text);

    // Called for Enter without Shift.
    std::function<void()> on_submit;

    // Lines sent before, oldest first. `remember` adds one (not twice in a row); walking starts
    // again from the newest.
    void set_history(QStringList lines);
    void remember(const QString &line);
    const QStringList &history() const { return history_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

  private:
    // Walks the history: -1 older, +1 newer. Returns false at either end.
    bool walk(int step);
    int height_for_lines(int lines) const;
    void fit_height();
    void restart_blink();

    QStringList history_;
    // Position in the history while walking; history_.size() is the line being written.
    qsizetype walk_index_ = 0;
    QString draft_;
    QTimer blink_;
    bool cursor_shown_ = false;
};

} // namespace orva
