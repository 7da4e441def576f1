#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextCursor;

namespace orva {

// How a model's answer looks in the chat: the formats every block and character start from,
// the font of its code, the look of its links, and which of its paths become links.
struct MarkdownLook {
    QTextBlockFormat block;
    QTextCharFormat chars;
    QFont mono;
    QColor link_colour;
    QColor code_background;
    QStringList known_paths;
    bool guess_paths = true;
};

// The Markdown as the renderer reads it. Backslashes stay as written, since Windows paths are
// full of them and an answer hardly ever needs Markdown's escapes; images become plain links,
// so that showing an answer never loads anything from a path or an address it names. Code
// spans and fenced code blocks are left as they are.
QString markdown_source(const QString &markdown);

// Writes an answer in Markdown after the cursor's block (headings, emphasis, lists, tables,
// links, code), as new blocks in the look given, and leaves the cursor at their end. Links
// that a click could not follow are plain text; addresses and paths become links as in any
// other reply. No HTML in the answer is interpreted.
void insert_markdown(QTextCursor &cursor, const QString &markdown, const MarkdownLook &look);

} // namespace orva
