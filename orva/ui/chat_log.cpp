#include "orva/ui/chat_log.hpp"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTime>

#include "orva/ui/theme.hpp"

namespace orva {
namespace {

struct StyleFormats {
    QTextBlockFormat block;
    QTextCharFormat chars;
};

StyleFormats formats(ChatStyle style) {
    StyleFormats f;
    const bool heading = style == ChatStyle::user || style == ChatStyle::orva;
    const char *colour = theme::TEXT;
    switch (style) {
    case ChatStyle::user:
        colour = theme::CYAN;
        break;
    case ChatStyle::orva:
        colour = theme::GREEN;
        break;
    case ChatStyle::body:
        colour = theme::TEXT;
        break;
    case ChatStyle::critical:
        colour = theme::AMBER;
        break;
    }
    const bool semibold = style != ChatStyle::body;
    f.chars.setFont(theme::font(semibold ? theme::Face::ui_semibold : theme::Face::ui, 10));
    f.chars.setForeground(QColor(colour));
    f.chars.setProperty(CHAT_STYLE_PROPERTY, chat_style_name(style));
    f.block.setProperty(CHAT_STYLE_PROPERTY, chat_style_name(style));
    if (heading) {
        f.block.setTopMargin(8);
        f.block.setBottomMargin(6);
    } else {
        // Both the first and the wrapped lines are indented, so a block margin serves.
        f.block.setLeftMargin(5);
        if (style == ChatStyle::body)
            f.block.setBottomMargin(6);
    }
    return f;
}

// Each line of the text becomes its own block, so that the spacing below applies per line.
void add_lines(QTextCursor &cursor, const QString &text, ChatStyle style) {
    const auto f = formats(style);
    for (const auto &line : text.split(QLatin1Char('\n'))) {
        // The log's first block exists from the start; it takes the first line.
        if (cursor.document()->isEmpty() && chat_block_style(cursor.block()).isEmpty()) {
            cursor.setBlockFormat(f.block);
            cursor.setBlockCharFormat(f.chars);
        } else {
            cursor.insertBlock(f.block, f.chars);
        }
        cursor.insertText(line, f.chars);
    }
}

} // namespace

QString chat_style_name(ChatStyle style) {
    switch (style) {
    case ChatStyle::user:
        return QStringLiteral("user");
    case ChatStyle::orva:
        return QStringLiteral("orva");
    case ChatStyle::body:
        return QStringLiteral("body");
    case ChatStyle::critical:
        return QStringLiteral("critical");
    }
    return {};
}

ChatLog::ChatLog(QWidget *parent) : QTextEdit(parent) {
    document()->setDocumentMargin(0);
    setViewportMargins(16, 12, 16, 12);
}

void append_chat_message(QTextEdit &chat, std::string_view author, std::string_view text, bool critical,
                         const QTime &now) {
    const auto who = QString::fromUtf8(author.data(), static_cast<qsizetype>(author.size()));
    QTextCursor cursor(chat.document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const QString header = who + QStringLiteral("  \u00b7  ") + now.toString(QStringLiteral("HH:mm"));
    add_lines(cursor, header, who == QLatin1String("ANDA") ? ChatStyle::user : ChatStyle::orva);
    add_lines(cursor, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
              critical ? ChatStyle::critical : ChatStyle::body);
    cursor.endEditBlock();
    chat.setTextCursor(cursor);
    chat.ensureCursorVisible();
    chat.verticalScrollBar()->setValue(chat.verticalScrollBar()->maximum());
}

QString chat_block_style(const QTextBlock &block) {
    return block.blockFormat().property(CHAT_STYLE_PROPERTY).toString();
}

} // namespace orva
