/*
 * Draws a conversation into a QTextEdit as styled text blocks and makes the addresses and paths in
 * it clickable. The message vector holds the content, and the blocks drawn from it carry a style
 * name and the index of their message as block properties. Redrawing a reply, scrolling to it and
 * finding the message under the mouse go by that index, so a change that shifts indices needs a
 * full redraw. Date lines carry -1 and belong to no message. A clicked link is judged by
 * link_request before open_link gets it.
 */
#include "orva/ui/chat_log.hpp"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include "orva/platform/desktop.hpp"
#include "orva/text/path.hpp"
#include "orva/ui/markdown_text.hpp"
#include "orva/ui/theme.hpp"

namespace orva {
namespace {

struct StyleFormats {
    QTextBlockFormat block;
    QTextCharFormat chars;
};

// Builds both formats from scratch for each call, so a caller may add properties or margins
// without touching another message. The style's name goes into the block format as well as the
// character format, because chat_block_style reads the block even when it has no text.
StyleFormats formats(ChatStyle style) {
    StyleFormats f;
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
    case ChatStyle::date:
    case ChatStyle::note:
        colour = theme::MUTED;
        break;
    }
    // Speaker lines and critical text are semibold at size 10; body is regular at 10, notes are
    // regular italic at 9 and dates regular at 8.
    const bool semibold = style != ChatStyle::body && style != ChatStyle::date && style != ChatStyle::note;
    const int size = style == ChatStyle::date ? 8 : style == ChatStyle::note ? 9 : 10;
    f.chars.setFont(theme::font(semibold ? theme::Face::ui_semibold : theme::Face::ui, size));
    if (style == ChatStyle::note)
        f.chars.setFontItalic(true);
    f.chars.setForeground(QColor(colour));
    f.chars.setProperty(CHAT_STYLE_PROPERTY, chat_style_name(style));
    f.block.setProperty(CHAT_STYLE_PROPERTY, chat_style_name(style));
    switch (style) {
    case ChatStyle::user:
    case ChatStyle::orva:
        f.block.setTopMargin(8);
        f.block.setBottomMargin(6);
        break;
    case ChatStyle::body:
        // Both the first and the wrapped lines are indented, so a block margin serves.
        f.block.setLeftMargin(5);
        f.block.setBottomMargin(6);
        break;
    case ChatStyle::critical:
        f.block.setLeftMargin(5);
        break;
    case ChatStyle::note:
        f.block.setLeftMargin(5);
        f.block.setBottomMargin(6);
        break;
    case ChatStyle::date:
        f.block.setAlignment(Qt::AlignHCenter);
        f.block.setTopMargin(12);
        f.block.setBottomMargin(2);
        break;
    }
    return f;
}

// Which paths of a message's text are links.
struct LinkRules {
    QStringList known_paths;
    bool guess_paths = true;
};

// One line of text, its addresses and paths as links.
void insert_with_links(QTextCursor &cursor, const QString &line, const QTextCharFormat &chars, const LinkRules &rules) {
    // Counts the characters already written. In "see /tmp/a now" the link starts at 4 with length
    // 6: "see " goes in plain, the path as an anchor, done becomes 10, and " now" follows after
    // the loop. This relies on find_links returning sorted ranges that do not overlap.
    qsizetype done = 0;
    for (const auto &link : find_links(line, rules.known_paths, rules.guess_paths)) {
        cursor.insertText(line.mid(done, link.start - done), chars);
        QTextCharFormat anchor = chars;
        anchor.setAnchor(true);
        anchor.setAnchorHref(link.target.toString());
        anchor.setFontUnderline(true);
        anchor.setForeground(QColor(theme::CYAN));
        cursor.insertText(line.mid(link.start, link.length), anchor);
        done = link.start + link.length;
    }
    cursor.insertText(line.mid(done), chars);
}

// Each line of the text becomes its own block, so that the spacing below applies per line.
void add_lines(QTextCursor &cursor, const QString &text, ChatStyle style, int message, const LinkRules &rules = {}) {
    // A message of -1 marks lines that belong to no message, which is how the date lines are
    // passed in. The format is looked up once and shared by all lines of the text.
    auto f = formats(style);
    f.block.setProperty(CHAT_MESSAGE_PROPERTY, message);
    for (const auto &line : text.split(QLatin1Char('\n'))) {
        // The log's first block exists from the start (and is left when the first message is
        // redrawn); it takes the first line.
        if (cursor.block().length() <= 1 && chat_block_style(cursor.block()).isEmpty()) {
            // An empty block has length 1, its separator. The style test beside it keeps blank
            // lines alive: for "a", an empty line and "b", the empty line's block already has a
            // style, so "b" gets a new block instead of overwriting it.
            cursor.setBlockFormat(f.block);
            cursor.setBlockCharFormat(f.chars);
        } else {
            cursor.insertBlock(f.block, f.chars);
        }
        insert_with_links(cursor, line, f.chars, rules);
    }
}

QString anchor_at(const QTextEdit &edit, const QPoint &point) {
    return edit.anchorAt(point);
}

// The text a link under a point shows (a "~/" path stays as written); the target otherwise.
QString anchor_text_at(const QTextEdit &edit, const QPoint &point, const QString &href) {
    // The cursor position lies between two characters, so both ends of a fragment count as a hit.
    // Comparing the href as well keeps a neighbouring fragment that ends at the same position from
    // being taken.
    const QTextCursor cursor = edit.cursorForPosition(point);
    for (auto it = cursor.block().begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int at = cursor.position();
        if (fragment.charFormat().anchorHref() == href && at >= fragment.position() &&
            at <= fragment.position() + fragment.length())
            return fragment.text();
    }
    return href;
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
    case ChatStyle::date:
        return QStringLiteral("date");
    case ChatStyle::note:
        return QStringLiteral("note");
    }
    return {};
}

QString chat_date_text(const QDate &date) {
    static const char *const MONTHS[] = {"Januari", "Februari", "Mac",       "April",   "Mei",      "Jun",
                                         "Julai",   "Ogos",     "September", "Oktober", "November", "Disember"};
    // An invalid QDate has month 0, which would index before the start of the table; the caller
    // gets an empty string instead. For a valid date in month 3 the index is 2, "Mac".
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + QLatin1Char(' ') + QString::fromLatin1(MONTHS[date.month() - 1]) +
           QLatin1Char(' ') + QString::number(date.year());
}

namespace {

// Covers two leading slashes in each mix of forward and backward, since Windows reads them alike,
// and then asks the platform about paths that look local but are not.
bool names_another_host(const QString &path) {
    return path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\")) ||
           path.startsWith(QLatin1String("\\/")) || path.startsWith(QLatin1String("/\\")) ||
           platform::is_remote_path(text::to_path(path.toStdString()));
}

bool is_local_absolute(const QString &path) {
    return text::to_path(path.toStdString()).is_absolute() && !names_another_host(path);
}

// The link target of a local path; invalid where the path is not absolute on this system
// (a Windows path in a reply read on Linux names nothing here).
QUrl local_target(const QString &written) {
    // Dropping only the tilde keeps the slash, so "~/docs" becomes the home directory followed by
    // "/docs". The checks below then run on the expanded path.
    const QString path = written.startsWith(QLatin1String("~/")) ? QDir::homePath() + written.mid(1) : written;
    return is_local_absolute(path) ? QUrl::fromLocalFile(path) : QUrl();
}

} // namespace

// Works in two passes over the same text. Known paths claim their ranges first, spaces included;
// the pattern then fills in addresses and guessed paths only where nothing is claimed yet. Without
// that order a known path with a space would be cut at the space by the guess.
std::vector<ChatLink> find_links(const QString &text, const QStringList &known_paths, bool guess_paths) {
    // An address, or an absolute path (POSIX, home-relative or with a drive letter) that starts
    // a word. Paths with spaces are not guessed at.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:https?://[^\s<>"']+)|(?:(?<![^\s("'])(?:~/|/|[A-Za-z]:\\)[^\s<>"']+))"));
    std::vector<ChatLink> links;
    // Treats ranges as half open: a link at 0 with length 5 and one at 5 with length 3 touch but
    // do not overlap, so both are kept.
    const auto taken = [&links](qsizetype start, qsizetype length) {
        for (const auto &link : links)
            if (start < link.start + link.length && link.start < start + length)
                return true;
        return false;
    };
    for (const auto &path : known_paths) {
        // A lone "/" would match every slash in the text, and an empty path would keep the search
        // loop below at the same position forever.
        if (path.size() < 2 || names_another_host(path))
            continue;
        const QUrl target = local_target(path);
        if (!target.isValid())
            continue;
        // Continues after the whole match, so occurrences of one path cannot overlap each other.
        // Where two known paths compete for the same characters, the one earlier in the list keeps
        // them.
        for (auto at = text.indexOf(path); at >= 0; at = text.indexOf(path, at + path.size()))
            if (!taken(at, path.size()))
                links.push_back({at, path.size(), target});
    }
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The pattern runs up to the next space, quote or angle bracket and so picks up the
        // sentence's punctuation. From "/tmp/a.txt)." the loop chops the full stop and then the
        // bracket, leaving "/tmp/a.txt". Only the end is cut, so the start position stays right.
        QString found = m.captured(0);
        while (!found.isEmpty() && QStringLiteral(".,;:!?)'\"").contains(found.back()))
            found.chop(1);
        // The path alternatives of the pattern begin with a tilde, a slash or a drive letter and
        // colon, so this prefix is enough to tell an address from a path. Addresses are linked
        // even when guess_paths is off.
        const bool address = found.startsWith(QLatin1String("http"));
        if (found.size() < 2 || (!address && (!guess_paths || names_another_host(found))) ||
            taken(m.capturedStart(0), found.size()))
            continue;
        const QUrl target = address ? QUrl(found) : local_target(found);
        if (target.isValid())
            links.push_back({m.capturedStart(0), found.size(), target});
    }
    // Links were collected pass by pass, not in text order, but insert_with_links copies the text
    // from left to right.
    std::sort(links.begin(), links.end(), [](const ChatLink &a, const ChatLink &b) { return a.start < b.start; });
    return links;
}

// Decides from the target alone, whatever produced the link, so each click passes the same test.
// Schemes other than http, https and file yield nothing.
std::optional<LinkRequest> link_request(const QUrl &target) {
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return LinkRequest{LinkRequest::Action::open_web, target.toString(QUrl::FullyEncoded)};
    if (!target.isLocalFile() || !target.host().isEmpty())
        return std::nullopt;
    // The path is tested again because it can begin with two slashes although the URL's host is
    // empty.
    const QString path = target.toLocalFile();
    if (!is_local_absolute(path))
        return std::nullopt;
    return LinkRequest{LinkRequest::Action::show_in_folder, path};
}

ChatLog::ChatLog(QWidget *parent) : QTextEdit(parent) {
    document()->setDocumentMargin(0);
    // Only the program writes the log: an undo history would keep every message, and every
    // redraw of a reply being written, a second time, growing for as long as the window is open.
    document()->setUndoRedoEnabled(false);
    setViewportMargins(16, 12, 16, 12);
    // The default handler; the owner may replace it. It receives requests that link_request has
    // already accepted.
    open_link = [](const LinkRequest &request) {
        const auto target = request.target.toStdString();
        if (request.action == LinkRequest::Action::open_web)
            platform::open_with_default(target);
        else
            platform::show_in_folder(text::to_path(target));
    };
    // Without tracking, move events arrive only while a button is held, and the pointer would not
    // change when it merely passes over a link.
    viewport()->setMouseTracking(true);
}

// Puts at most one date line before the message. With earlier_count_ at 3, message 0 gets its date
// and message 3 the new-session line, even if both fall on the same day; the others get a date
// only when the day changes. With no earlier messages, the first one has no date line.
void ChatLog::render(QTextCursor &cursor, std::size_t index) {
    const auto &m = messages_[index];
    if (earlier_count_ > 0 && index == 0) {
        add_lines(cursor, chat_date_text(m.when.date()), ChatStyle::date, -1);
    } else if (earlier_count_ > 0 && index == earlier_count_) {
        add_lines(cursor, QStringLiteral("Sesi baharu \u2022 ") + chat_date_text(m.when.date()), ChatStyle::date, -1);
    } else if (index > 0 && messages_[index - 1].when.date() != m.when.date()) {
        add_lines(cursor, chat_date_text(m.when.date()), ChatStyle::date, -1);
    }
    render_message(cursor, index);
}

// Draws the message without its date line, which lets replace_message redraw it and leave the date
// above alone. Critical text is never rendered as Markdown but shown as written, in its own style.
void ChatLog::render_message(QTextCursor &cursor, std::size_t index) {
    const auto &m = messages_[index];
    const int id = static_cast<int>(index);
    const QString header = m.author + QStringLiteral("  \u00b7  ") + m.when.time().toString(QStringLiteral("HH:mm"));
    add_lines(cursor, header, m.author == QLatin1String("ANDA") ? ChatStyle::user : ChatStyle::orva, id);
    if (m.markdown && !m.critical) {
        const auto body = formats(ChatStyle::body);
        MarkdownLook look;
        look.block.setProperty(CHAT_STYLE_PROPERTY, body.block.property(CHAT_STYLE_PROPERTY));
        // The index has to be on the Markdown blocks too, or replace_message would not find them
        // when the reply is redrawn.
        look.block.setProperty(CHAT_MESSAGE_PROPERTY, id);
        look.block.setLeftMargin(body.block.leftMargin());
        look.chars = body.chars;
        look.mono = theme::font(theme::Face::mono, 10);
        look.link_colour = QColor(theme::CYAN);
        look.code_background = QColor(theme::PANEL_2);
        look.known_paths = m.known_paths;
        look.guess_paths = m.link_paths;
        insert_markdown(cursor, m.text, look);
    } else {
        add_lines(cursor, m.text, m.critical ? ChatStyle::critical : ChatStyle::body, id,
                  {m.known_paths, m.link_paths});
    }
    // The note carries the message's index, so it is replaced along with the text. Its rules
    // switch path guessing off.
    if (!m.note.isEmpty())
        add_lines(cursor, m.note, ChatStyle::note, id, {{}, false});
}

void ChatLog::append_message(LogMessage message) {
    messages_.push_back(std::move(message));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // Grouping the insertions lets the document treat them as one change instead of laying out
    // after each line.
    cursor.beginEditBlock();
    render(cursor, messages_.size() - 1);
    cursor.endEditBlock();
    // Setting the cursor can scroll the view to the end of the text, so reveal has to come after
    // it.
    setTextCursor(cursor);
    reveal(messages_.size() - 1);
}

void ChatLog::show_live(LogMessage message) {
    // The index is stored after the append, since only then does the message have a place in the
    // vector.
    if (!live_) {
        append_message(std::move(message));
        live_ = messages_.size() - 1;
        return;
    }
    replace_message(*live_, std::move(message));
}

void ChatLog::settle_live(LogMessage final_reply) {
    if (!live_) {
        append_message(std::move(final_reply));
        return;
    }
    // The final text is drawn while live_ still holds the index; the reset afterwards makes the
    // next show_live start a new message.
    replace_message(*live_, std::move(final_reply));
    live_.reset();
}

void ChatLog::replace_message(std::size_t index, LogMessage message) {
    messages_[index] = std::move(message);
    // Both values are read before the edit, which changes the scroll bar's range and possibly its
    // position.
    const int kept = verticalScrollBar()->value();
    // Once a growing reply is taller than the view, reveal leaves the bar at its first line, short
    // of the maximum. The next update then finds this false and keeps the position, so the text
    // grows downwards without moving under the reader.
    const bool follow = scrolled_to_end();
    // The message's blocks lie together, most often at the end of the log.
    QTextBlock first;
    QTextBlock last;
    // Searches backwards and stops at the first foreign block after the match, so updating the
    // newest reply does not walk the whole log.
    for (auto block = document()->lastBlock(); block.isValid(); block = block.previous()) {
        const auto id = block.blockFormat().property(CHAT_MESSAGE_PROPERTY);
        if (id.isValid() && id.toInt() == static_cast<int>(index)) {
            if (!last.isValid())
                last = block;
            first = block;
        } else if (last.isValid()) {
            break;
        }
    }
    if (!first.isValid())
        return;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    // From the end of the block before it, so that the redrawn message starts a block of its own.
    cursor.setPosition(std::max(0, first.position() - 1));
    // A block's length includes its separator, and the -1 leaves the last one in place so that
    // whatever follows stays a block of its own. The separator before the message is removed, and
    // add_lines creates a new one.
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (first.position() == 0) {
        // A message at the start of the document has no block before it. Clearing the formats
        // makes the remaining empty block look unused, so add_lines fills it instead of leaving a
        // blank line on top.
        cursor.setBlockFormat({});
        cursor.setBlockCharFormat({});
    }
    render_message(cursor, index);
    cursor.endEditBlock();
    if (follow)
        reveal(index);
    else
        verticalScrollBar()->setValue(kept);
}

bool ChatLog::scrolled_to_end() const {
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

// Looks for the block that has this index while the one before it does not, which is the message's
// header line. A date line above it has -1 and so ends the message as well.
void ChatLog::reveal(std::size_t index) {
    auto *bar = verticalScrollBar();
    for (auto block = document()->lastBlock(); block.isValid(); block = block.previous()) {
        const auto id = block.blockFormat().property(CHAT_MESSAGE_PROPERTY);
        if (!id.isValid() || id.toInt() != static_cast<int>(index))
            continue;
        const auto previous = block.previous();
        const auto previous_id =
            previous.isValid() ? previous.blockFormat().property(CHAT_MESSAGE_PROPERTY) : QVariant();
        if (previous_id.isValid() && previous_id.toInt() == static_cast<int>(index))
            continue;
        // A long reply opens at its first line; the reader scrolls on from there.
        const int top = static_cast<int>(document()->documentLayout()->blockBoundingRect(block).top());
        // The bar cannot go past its maximum: with the message at 900 and a maximum of 700 it
        // stops at 700, the end of the log.
        bar->setValue(std::min(bar->maximum(), top));
        return;
    }
    bar->setValue(bar->maximum());
}

void ChatLog::render_all() {
    // Clearing leaves one empty, unstyled block, which the first line drawn takes over.
    document()->clear();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (std::size_t i = 0; i < messages_.size(); ++i)
        render(cursor, i);
    cursor.endEditBlock();
    setTextCursor(cursor);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ChatLog::show_earlier(std::vector<LogMessage> earlier) {
    if (earlier.empty())
        return;
    earlier_count_ = earlier.size();
    // The live reply moves down with the rest: at index 2 with 5 earlier messages it becomes 7.
    // Without this the next update would overwrite an old message.
    if (live_)
        *live_ += earlier.size();
    earlier.insert(earlier.end(), std::make_move_iterator(messages_.begin()), std::make_move_iterator(messages_.end()));
    messages_ = std::move(earlier);
    // The indices stored in the blocks are out of date after the insertion, so redrawing a part
    // would not do.
    render_all();
}

void ChatLog::clear_view() {
    messages_.clear();
    earlier_count_ = 0;
    // A live index kept past this point would refer to a message that is gone; now the next
    // show_live appends afresh.
    live_.reset();
    document()->clear();
}

std::optional<std::size_t> ChatLog::message_at(const QPoint &viewport_point) const {
    // A missing property converts to 0, which is also the first message's index, so hasProperty is
    // asked separately. The negative test drops date lines.
    const int id = cursorForPosition(viewport_point).block().blockFormat().property(CHAT_MESSAGE_PROPERTY).toInt();
    if (!cursorForPosition(viewport_point).block().blockFormat().hasProperty(CHAT_MESSAGE_PROPERTY) || id < 0 ||
        static_cast<std::size_t>(id) >= messages_.size())
        return std::nullopt;
    return static_cast<std::size_t>(id);
}

void ChatLog::contextMenuEvent(QContextMenuEvent *event) {
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("chat_menu"));
    auto *copy_selection = menu.addAction(QStringLiteral("Salin"), this, [this] { copy(); });
    copy_selection->setEnabled(textCursor().hasSelection());
    // Events of the viewport arrive here in its coordinates.
    const auto message = message_at(event->pos());
    // Copies the stored text, so Markdown comes out as written, without the header line or the
    // note.
    auto *copy_message = menu.addAction(QStringLiteral("Salin mesej ini"), this, [this, message] {
        if (message)
            QApplication::clipboard()->setText(messages_[*message].text);
    });
    copy_message->setEnabled(message.has_value());
    const QString link = anchor_at(*this, event->pos());
    if (!link.isEmpty()) {
        menu.addAction(QStringLiteral("Buka pautan"), this, [this, link] { follow(link); });
        // The shown text is taken now, while the mouse position is known, and copied in place of
        // the file URL behind it.
        menu.addAction(QStringLiteral("Salin pautan"), this, [shown = anchor_text_at(*this, event->pos(), link)] {
            QApplication::clipboard()->setText(shown);
        });
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("Pilih semua"), this, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

void ChatLog::mousePressEvent(QMouseEvent *event) {
    // Remembers where the press began, for mouseReleaseEvent to compare. Other buttons store an
    // empty string, so they never follow a link.
    pressed_anchor_ = event->button() == Qt::LeftButton ? anchor_at(*this, event->position().toPoint()) : QString();
    QTextEdit::mousePressEvent(event);
}

void ChatLog::mouseMoveEvent(QMouseEvent *event) {
    const bool on_link = !anchor_at(*this, event->position().toPoint()).isEmpty();
    viewport()->setCursor(on_link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTextEdit::mouseMoveEvent(event);
}

void ChatLog::mouseReleaseEvent(QMouseEvent *event) {
    // The base class goes first so that the selection is up to date when it is tested below.
    QTextEdit::mouseReleaseEvent(event);
    // A click, not the end of a selection that began on the link.
    if (event->button() == Qt::LeftButton && !pressed_anchor_.isEmpty() && !textCursor().hasSelection() &&
        anchor_at(*this, event->position().toPoint()) == pressed_anchor_)
        follow(pressed_anchor_);
    pressed_anchor_.clear();
}

void ChatLog::follow(const QString &href) {
    // Does nothing if the target is refused or open_link is empty; calling an empty std::function
    // would throw.
    if (auto request = link_request(QUrl(href)); request && open_link)
        open_link(*request);
}

QString chat_block_style(const QTextBlock &block) {
    return block.blockFormat().property(CHAT_STYLE_PROPERTY).toString();
}

} // namespace orva
