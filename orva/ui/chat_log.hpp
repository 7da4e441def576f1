#pragma once

#include <QString>
#include <QTextEdit>
#include <QTextFormat>

#include <string_view>

class QTextBlock;
class QTime;

namespace orva {

// The named styles of the chat log.
enum class ChatStyle { user, orva, body, critical };

// The text property under which every block of the log keeps its style's name.
inline constexpr int CHAT_STYLE_PROPERTY = QTextFormat::UserProperty + 1;

QString chat_style_name(ChatStyle style);

// The read-only log. Its inner margins stay put while the text scrolls, and the scroll bar
// stands outside them, at the log's right edge.
class ChatLog : public QTextEdit {
  public:
    explicit ChatLog(QWidget *parent = nullptr);
};

// Appends "AUTHOR  ·  HH:MM" in the user or system style, then the text line by line in the
// critical or body style, and scrolls so that the end is visible.
void append_chat_message(QTextEdit &chat, std::string_view author, std::string_view text, bool critical,
                         const QTime &now);

// The style name a block was written in; empty for a block the log did not style.
QString chat_block_style(const QTextBlock &block);

} // namespace orva
