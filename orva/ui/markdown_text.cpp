#include "orva/ui/markdown_text.hpp"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>

#include <vector>

#include "orva/ui/chat_log.hpp"

namespace orva {
namespace {

// A line that opens or closes a fenced code block: up to three spaces, then ``` or ~~~.
qsizetype fence_length(const QString &line, QChar &fence_char) {
    qsizetype at = 0;
    while (at < line.size() && at < 3 && line[at] == QLatin1Char(' '))
        ++at;
    if (at >= line.size() || (line[at] != QLatin1Char('`') && line[at] != QLatin1Char('~')))
        return 0;
    const QChar c = line[at];
    qsizetype n = 0;
    while (at + n < line.size() && line[at + n] == c)
        ++n;
    if (n < 3)
        return 0;
    fence_char = c;
    return n;
}

// One line outside fenced code: code spans are copied as they are, the rest made literal.
QString literal_line(const QString &line) {
    QString out;
    out.reserve(line.size() + 8);
    for (qsizetype i = 0; i < line.size();) {
        const QChar c = line[i];
        if (c == QLatin1Char('`')) {
            qsizetype run = 0;
            while (i + run < line.size() && line[i + run] == QLatin1Char('`'))
                ++run;
            // A span ends at the next run of exactly as many backticks; without one the
            // backticks are plain text.
            const QString ticks(run, QLatin1Char('`'));
            qsizetype close = line.indexOf(ticks, i + run);
            while (close >= 0 && close + run < line.size() && line[close + run] == QLatin1Char('`')) {
                qsizetype past = close;
                while (past < line.size() && line[past] == QLatin1Char('`'))
                    ++past;
                close = line.indexOf(ticks, past);
            }
            if (close < 0) {
                out += ticks;
                i += run;
            } else {
                out += line.mid(i, close + run - i);
                i = close + run;
            }
            continue;
        }
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('!') && i + 1 < line.size() && line[i + 1] == QLatin1Char('['))
            out += QStringLiteral("\\!");
        else
            out += c;
        ++i;
    }
    return out;
}

// Sets `format` over [start, start + length) of the document.
void merge_at(QTextDocument &doc, int start, int length, const QTextCharFormat &format) {
    QTextCursor range(&doc);
    range.setPosition(start);
    range.setPosition(start + length, QTextCursor::KeepAnchor);
    range.setCharFormat(format);
}

bool is_code(const QTextCharFormat &format) {
    return format.fontFixedPitch() || format.fontFamilies().toStringList().contains(QStringLiteral("monospace"));
}

// Gives every block and character of the rendered answer the chat's look, from `first` on.
void restyle(QTextDocument &doc, const QTextBlock &first, const MarkdownLook &look) {
    QTextCharFormat link = look.chars;
    link.setAnchor(true);
    link.setFontUnderline(true);
    link.setForeground(look.link_colour);
    for (auto block = first; block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const bool code_block = format.hasProperty(QTextFormat::BlockCodeFence) || format.nonBreakableLines();
        format.merge(look.block);
        format.setLeftMargin(block.blockFormat().leftMargin() + look.block.leftMargin());
        if (code_block)
            format.setBackground(look.code_background);
        QTextCursor(block).setBlockFormat(format);

        struct Piece {
            int start;
            int length;
            QTextCharFormat format;
        };
        std::vector<Piece> pieces;
        std::vector<std::pair<int, int>> anchors;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat chars = fragment.charFormat();
            const bool code = code_block || is_code(chars);
            chars.setFontFamilies(code ? look.mono.families() : look.chars.fontFamilies().toStringList());
            chars.setFontFixedPitch(code);
            chars.setForeground(look.chars.foreground());
            chars.setProperty(CHAT_STYLE_PROPERTY, look.chars.property(CHAT_STYLE_PROPERTY));
            if (chars.isAnchor()) {
                if (link_request(QUrl(chars.anchorHref()))) {
                    chars.setForeground(look.link_colour);
                    chars.setFontUnderline(true);
                    anchors.emplace_back(fragment.position(), fragment.length());
                } else {
                    // A target a click must not follow (a relative name, another host, a
                    // script) stays plain text.
                    chars.setAnchor(false);
                    chars.setAnchorHref(QString());
                    chars.setFontUnderline(false);
                }
            }
            pieces.push_back({fragment.position(), fragment.length(), chars});
        }
        for (const auto &piece : pieces)
            merge_at(doc, piece.start, piece.length, piece.format);

        // Addresses and paths written as text are links here too, as in every other reply.
        for (const auto &found : find_links(block.text(), look.known_paths, look.guess_paths)) {
            const int start = block.position() + static_cast<int>(found.start);
            const int length = static_cast<int>(found.length);
            bool taken = false;
            for (const auto &[at, n] : anchors)
                taken = taken || (start < at + n && at < start + length);
            if (taken)
                continue;
            QTextCursor range(&doc);
            range.setPosition(start);
            range.setPosition(start + length, QTextCursor::KeepAnchor);
            QTextCharFormat anchor;
            anchor.setAnchor(true);
            anchor.setAnchorHref(found.target.toString());
            anchor.setFontUnderline(true);
            anchor.setForeground(look.link_colour);
            range.mergeCharFormat(anchor);
        }
    }
}

} // namespace

QString markdown_source(const QString &markdown) {
    QStringList lines = markdown.split(QLatin1Char('\n'));
    QChar open_char;
    qsizetype open_length = 0;
    for (auto &line : lines) {
        QChar c;
        const qsizetype fence = fence_length(line, c);
        if (open_length > 0) {
            if (fence >= open_length && c == open_char && line.trimmed().size() == fence)
                open_length = 0;
            continue;
        }
        if (fence > 0) {
            open_char = c;
            open_length = fence;
            continue;
        }
        line = literal_line(line);
    }
    return lines.join(QLatin1Char('\n'));
}

void insert_markdown(QTextCursor &cursor, const QString &markdown, const MarkdownLook &look) {
    // Inserted text joins the block it lands in and takes that block's format, so a throwaway
    // first paragraph takes that place and is removed again; the answer's own first block keeps
    // its heading or list.
    QTextDocument rendered;
    rendered.setMarkdown(
        QStringLiteral("x\n\n") + markdown_source(markdown),
        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));
    restyle(rendered, rendered.begin().next(), look);

    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertBlock(look.block, look.chars);
    const int throwaway = cursor.position();
    cursor.insertFragment(QTextDocumentFragment(&rendered));
    const int end = cursor.position();

    const QTextBlock placeholder = cursor.document()->findBlock(throwaway);
    QTextCursor remove(cursor.document());
    remove.setPosition(throwaway - 1);
    remove.setPosition(placeholder.position() + placeholder.length() - 1, QTextCursor::KeepAnchor);
    const int removed = remove.selectionEnd() - remove.selectionStart();
    remove.removeSelectedText();
    cursor.setPosition(end - removed);
}

} // namespace orva
