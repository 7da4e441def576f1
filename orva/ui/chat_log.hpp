#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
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
enum class ChatStyle { user, orva, body, critical, date, note };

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
    // Paths the engine acted on, as the text writes them: each is one link, spaces and all.
    QStringList known_paths = {};
    // Whether other absolute paths in the text become links (not in the help text's examples).
    bool link_paths = true;
    // A line under the text in the muted style (a confirmation that lapsed when ORVA closed).
    QString note = {};
    // A model's answer, written in Markdown and shown rendered; the text stays as written.
    bool markdown = false;
};

// What a click on a link asks of the desktop: a web address opens in the browser; a local
// path only ever shows where it is, so a click never runs what a reply names.
struct LinkRequest {
    enum class Action { open_web, show_in_folder };
    Action action;
    QString target; // the address, or the local path
    bool operator==(const LinkRequest &) const = default;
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
    // A reply still being written. The first call adds it; each later one redraws it in place
    // with its longer text, and `settle_live` puts the final reply there. While it grows the
    // log follows it only down to its first line, and not at all once the user has scrolled up.
    void show_live(LogMessage message);
    void settle_live(LogMessage final_reply);
    // Keeps what has been shown of it as it is, as a message like any other.
    void drop_live() { live_.reset(); }
    bool has_live() const { return live_.has_value(); }
    // Puts messages of earlier sessions above what is shown, under a date line, and a line
    // that marks where this session starts.
    void show_earlier(std::vector<LogMessage> earlier);
    // Empties the view (the store keeps everything).
    void clear_view();

    const std::vector<LogMessage> &messages() const { return messages_; }
    // The message under a point of the viewport, if any.
    std::optional<std::size_t> message_at(const QPoint &viewport_point) const;

    // Carries out a clicked link's request; by default through the platform (which starts
    // nothing with the cloud model's key in its environment).
    std::function<void(const LinkRequest &)> open_link;

  protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void render(QTextCursor &cursor, std::size_t index);
    void render_message(QTextCursor &cursor, std::size_t index);
    void replace_message(std::size_t index, LogMessage message);
    // Scrolls to the message's first line, or as far down as there is.
    void reveal(std::size_t index);
    bool scrolled_to_end() const;
    void follow(const QString &href);
    void render_all();

    std::vector<LogMessage> messages_;
    std::size_t earlier_count_ = 0;
    std::optional<std::size_t> live_;
    QString pressed_anchor_;
};

// The style name a block was written in; empty for a block the log did not style.
QString chat_block_style(const QTextBlock &block);

// The addresses (http, https) and local absolute paths in a text, as (start, length, target) in
// QString positions; trailing punctuation is left out. `known_paths` are linked whole wherever
// they occur; other paths are guessed (up to the first space) only when `guess_paths`. Paths to
// another host ("//host/...", "\\host\...", "file://host/...") are never links.
struct ChatLink {
    qsizetype start;
    qsizetype length;
    QUrl target;
};
std::vector<ChatLink> find_links(const QString &text, const QStringList &known_paths = {}, bool guess_paths = true);

// What a click on a link's target asks for; nothing for a target that must not be followed.
std::optional<LinkRequest> link_request(const QUrl &target);

} // namespace orva
