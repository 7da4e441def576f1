// How typed lines reach the engine and how their answers come back: one line at a time, the
// rest waiting in order; an answer shown and spoken as it is written, then replaced by the
// final reply; and the stop that ends the running line and drops the waiting ones.
#include <QAccessible>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>

#include <exception>

#include "orva/core/error_text.hpp"
#include "orva/ui/app.hpp"
#include "orva/ui/chat_log.hpp"
#include "orva/ui/command_entry.hpp"
#include "orva/ui/piece_bridge.hpp"
#include "orva/ui/qt_text.hpp"
#include "orva/ui/texts.hpp"

namespace orva {
namespace {

bool is_stop_word(const QString &line) {
    const QString word = line.trimmed();
    return word.compare(QLatin1String(STOP_WORD), Qt::CaseInsensitive) == 0 ||
           word.compare(QLatin1String(STOP_WORD_EN), Qt::CaseInsensitive) == 0;
}

} // namespace

void ORVAApp::_listen_for_pieces() {
    pieces_ = std::make_shared<PieceBridge>(root, [this](std::string pieces) { _show_pieces(std::move(pieces)); });
    if (!core)
        return;
    core->subscribe([bridge = pieces_](const EngineEvent &event) {
        if (event.kind == EngineEvent::Kind::partial)
            bridge->put(event.text);
    });
}

void ORVAApp::_send() {
    const QString text = entry->text().trimmed();
    if (text.isEmpty() || text == QLatin1String(PLACEHOLDER))
        return;
    entry->clear();
    if (is_stop_word(text)) {
        _stop();
        return;
    }
    entry->remember(text);
    _submit_command(text.toStdString());
}

void ORVAApp::_submit_command(std::string_view text) {
    if (qstring(text).trimmed().isEmpty())
        return;
    if (busy) {
        waiting.emplace_back(text);
        _show_waiting();
        return;
    }
    _run_line(std::string(text));
}

void ORVAApp::_run_line(std::string text) {
    _append_message(AUTHOR_USER, text);
    line_ = {};
    pieces_->clear();
    _set_busy(true, QString::fromUtf8(STATUS_PROCESSING));
    if (!core) {
        result_queue->put(ResultKind::error, core_failure_);
        return;
    }
    try {
        workers_.start([core = core, queue = result_queue, provider = parts_.ai_provider, line = std::move(text)] {
            _process(core, queue, provider, line);
        });
    } catch (const std::exception &) {
        // No thread, no reply: report it through the queue like any other failure.
        result_queue->put(ResultKind::error, WORKER_FAILED);
    }
}

void ORVAApp::_process(std::shared_ptr<Assistant> core, std::shared_ptr<ResultQueue> queue,
                       std::function<std::string(Assistant &)> ai_provider, std::string text) {
    try {
        queue->put_reply(core->handle(text));
        queue->put(ResultKind::ai_status, ai_provider(*core));
    } catch (...) {
        queue->put(ResultKind::error, error_text(std::current_exception()));
    }
}

void ORVAApp::_show_pieces(std::string pieces) {
    // A piece that comes after its line's reply has nothing left to grow.
    if (!busy || pieces.empty())
        return;
    line_.partial += pieces;
    // After a stop the voice stays quiet; the text still shows what came.
    if (!line_.stopped) {
        if (!line_.spoken_in_pieces)
            speech.begin_reply();
        line_.spoken_in_pieces = true;
        speech.add_text(pieces);
    }
    LogMessage message{qstring(AUTHOR_SYSTEM), qstring(line_.partial), false, QDateTime::currentDateTime()};
    // Only a model writes in pieces, and a model writes Markdown.
    message.markdown = true;
    chat->show_live(std::move(message));
}

void ORVAApp::_show_reply(const ResultEvent &event) {
    // Pieces still on their way belong to this reply: they are spoken before it ends.
    _show_pieces(pieces_->take());
    LogMessage message{qstring(AUTHOR_SYSTEM), qstring(event.value), event.value.starts_with("PENGESAHAN"),
                       QDateTime::currentDateTime()};
    for (const auto &path : event.reply.paths)
        message.known_paths << qstring(path);
    message.link_paths = event.reply.other_paths_are_links;
    message.markdown = event.reply.provider != Provider::none;
    chat->settle_live(std::move(message));
    // A screen reader hears the reply as text added to the log.
    QAccessibleTextInsertEvent announced(chat, chat->document()->characterCount(), qstring(event.value));
    QAccessible::updateAccessibility(&announced);
    if (!line_.stopped) {
        if (line_.spoken_in_pieces)
            speech.finish_reply(event.value);
        else
            speech.say(event.value);
    }
    _line_done(STATUS_READY);
}

void ORVAApp::_show_failure(const std::string &message) {
    pieces_->clear();
    // What was written before the failure stays as it was shown; the rest goes unsaid.
    chat->drop_live();
    if (line_.spoken_in_pieces && !line_.stopped)
        speech.stop();
    _append_message(AUTHOR_SYSTEM, ERROR_PREFIX + message, true);
    _line_done(STATUS_ERROR);
}

void ORVAApp::_line_done(const char *status) {
    line_ = {};
    if (waiting.empty()) {
        _set_busy(false, QString::fromUtf8(status));
        return;
    }
    std::string next = std::move(waiting.front());
    waiting.pop_front();
    _show_waiting();
    _run_line(std::move(next));
}

void ORVAApp::_stop() {
    speech.stop();
    if (!busy)
        return;
    if (!line_.stopped) {
        line_.stopped = true;
        if (core)
            core->stop();
    }
    if (!waiting.empty()) {
        std::string dropped;
        for (const auto &line : waiting)
            dropped += (dropped.empty() ? "" : "; ") + line;
        waiting.clear();
        _show_waiting();
        _append_message(AUTHOR_SYSTEM, WAITING_DROPPED + dropped);
    }
    // The entry stays open: what is typed now waits only for the stopped line to return.
    stop_button->hide();
}

void ORVAApp::_show_waiting() {
    QStringList rows;
    for (const auto &line : waiting) {
        // A pasted script waits as its first line.
        QString shown = qstring(line).section(QLatin1Char('\n'), 0, 0);
        if (shown.size() < qstring(line).size())
            shown += QStringLiteral(" \u2026");
        rows << QString::fromUtf8(WAITING_PREFIX) + shown;
    }
    waiting_label->setText(rows.join(QLatin1Char('\n')));
    waiting_label->setAccessibleName(rows.isEmpty() ? QString()
                                                    : QStringLiteral("Menunggu: ") + rows.join(QStringLiteral(", ")));
    waiting_label->setVisible(!rows.isEmpty());
}

} // namespace orva
