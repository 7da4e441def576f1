#pragma once

#include <QDateTime>
#include <QString>
#include <QTextEdit>
#include <QTextFormat>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class QTextBlock;
class QTextCursor;

namespace orva {

// The named styles of the chat log; "date" is the line that marks a new day or session.
enum class ChatStyle { user, orva, body, critical, date };

// The text property under which every block of the log keeps its style's name, and the one
// under which it keeps the index of the message it belongs to.
inline constexpr int CHAT_STYLE_PROPERTY = QTextFormat::UserProperty + 1;
inline constexpr int CHAT_MESSAGE_PROPERTY = QTextFormat::UserProperty + 2;

QString chat_style_name(ChatStyle style);

struct LogMessage {
    QString author;
    QString text;
    bool critical = false;
    QDateTime when;
};

// A day as the date lines show it: "14 Mac 2025".
QString chat_date_text(const QDate &date);

// The read-only log. Its inner margins stay put while the text scrolls, and the scroll bar
// stands outside them, at the log's right edge. Every message is "AUTHOR  ·  HH:MM" in the user
// or system style, then its text line by line in the critical or body style; a date line
// comes before a message of another day than the one before it. Addresses and paths in the
// text are links that open on click.
class ChatLog : public QTextEdit {
  public:
    explicit ChatLog(QWidget *parent = nullptr);

    void append_message(LogMessage message);
    // Puts messages of earlier sessions above what is shown, under a date line, and a line
    // that marks where this session starts.
    void show_earlier(std::vector<LogMessage> earlier);
    // Empties the view (the store keeps everything).
    void clear_view();

    const std::vector<LogMessage> &messages() const { return messages_; }
    // The message under a point of the viewport, if any.
    std::optional<std::size_t> message_at(const QPoint &viewport_point) const;

    // Opens a clicked link; by default through the desktop's handler.
    std::function<void(const QUrl &)> open_link;

  protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void render(QTextCursor &cursor, std::size_t index);
    void render_all();

    std::vector<LogMessage> messages_;
    std::size_t earlier_count_ = 0;
    QString pressed_anchor_;
};

// The style name a block was written in; empty for a block the log did not style.
QString chat_block_style(const QTextBlock &block);

// The addresses (http, https) and absolute paths in a text, as (start, length, target) in
// QString positions; trailing punctuation is left out.
struct ChatLink {
    qsizetype start;
    qsizetype length;
    QUrl target;
};
std::vector<ChatLink> find_links(const QString &text);

} // namespace orva
