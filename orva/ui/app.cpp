#include "orva/ui/app.hpp"

#include <QAccessible>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>
#include <thread>

#include "orva/core/error_text.hpp"
#include "orva/core/settings.hpp"
#include "orva/platform/process.hpp"
#include "orva/setup/program.hpp"
#include "orva/setup/speech_output.hpp"
#include "orva/ui/audit_text.hpp"
#include "orva/ui/chat_log.hpp"
#include "orva/ui/command_entry.hpp"
#include "orva/ui/orb.hpp"
#include "orva/ui/piece_bridge.hpp"
#include "orva/ui/qt_text.hpp"
#include "orva/ui/texts.hpp"
#include "orva/ui/theme.hpp"
#include "orva/ui/window_size.hpp"

namespace orva {
namespace {

constexpr int POLL_PERIOD_MS = 100;
constexpr int AUDIT_ROWS = 20;

// Runs `then` once, from the event loop, after the watched window's first paint.
class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QObject *parent, std::function<void()> then) : QObject(parent), then_(std::move(then)) {}

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && then_) {
            // The rest of the frame is painted and flushed before the zero timer fires.
            QTimer::singleShot(0, parent(), std::move(then_));
            then_ = nullptr;
            watched->removeEventFilter(this);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> then_;
};

// The window's icon: the orb's still rings and core, drawn at the sizes desktops ask for.
QIcon orb_icon() {
    QIcon icon;
    for (int side : {16, 32, 48, 64, 128}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const double scale = side / static_cast<double>(ORB_HEIGHT - 20);
        painter.scale(scale, scale);
        painter.translate(-(ORB_WIDTH - ORB_HEIGHT + 20) / 2.0, -10);
        paint_orb_still(painter);
        paint_orb_moving(painter, 0.0, QStaticText(QStringLiteral("O")), theme::font(theme::Face::ui_semibold, 15));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A status text as a screen reader should say it: the bullets read as pauses.
QString spoken_status(QString status) {
    return status.replace(QStringLiteral(" \u2022 "), QStringLiteral(", "));
}

// Fills in the real thing for every part a caller left out, except the two that reach the
// operating system (see desktop_parts).
AppParts with_defaults(AppParts parts) {
    if (!parts.roots)
        parts.roots = program_roots({});
    if (!parts.make_core || !parts.make_speech) {
        // The engine and the voice share one reading of the settings; the window hands
        // make_core its own roots, which the program was read from.
        auto program = std::make_shared<const Program>(load_program({parts.roots->project, parts.roots->data}));
        if (!parts.make_core)
            parts.make_core = [program](const std::filesystem::path &, const std::filesystem::path &) {
                return start_engine(*program);
            };
        if (!parts.make_speech)
            parts.make_speech = [program](Assistant &, const Roots &) { return window_speech(start_speech(*program)); };
    }
    if (!parts.warm_ai)
        parts.warm_ai = [](Assistant &core) { return core.warm_ai(); };
    if (!parts.ai_provider)
        parts.ai_provider = [](Assistant &core) { return core.ai_provider(); };
    return parts;
}

} // namespace

Speech window_speech(std::shared_ptr<SpeechOutput> output) {
    if (!output)
        return {};
    return Speech{[output](const std::string &reply) { speak_reply(output, reply); },
                  [output] { output->close(); },
                  [output] { output->stop(); },
                  [output] { output->begin_reply(); },
                  [output](std::string_view piece) { output->add_text(piece); },
                  [output](const std::string &shown) { output->finish_reply(shown); },
                  [output](bool muted) { output->set_muted(muted); }};
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // The shell decides how the window goes away.
    event->ignore();
    if (on_close)
        on_close();
}

ORVAApp::ORVAApp(AppParts parts) : parts_(with_defaults(std::move(parts))) {
    theme::register_font_substitutes();
    root = new MainWindow;
    root->setObjectName(QStringLiteral("root"));
    root->setWindowTitle(QString::fromUtf8(WINDOW_TITLE));
    root->setStyleSheet(theme::style_sheet());
    root->on_close = [this] { _on_close(); };

    project_root = parts_.roots->project;
    data_root = parts_.roots->data;
    std::filesystem::create_directories(data_root);

    try {
        core = parts_.make_core(project_root, data_root);
    } catch (...) {
        // Shown in the chat once the window is up, and again for every line sent.
        core_failure_ = error_text(std::current_exception());
    }
    result_queue = std::make_shared<ResultQueue>();
    // The voice toggle starts as the settings left it.
    muted = !load_settings(project_root, data_root).speak_responses;

    for (auto *timer : {&poll_timer_, &orb_timer_, &clock_timer_, &telemetry_timer_})
        timer->setSingleShot(true);
    QObject::connect(&poll_timer_, &QTimer::timeout, [this] { _poll_queue(); });
    QObject::connect(&orb_timer_, &QTimer::timeout, [this] { _animate(); });
    QObject::connect(&clock_timer_, &QTimer::timeout, [this] { _update_clock(); });
    QObject::connect(&telemetry_timer_, &QTimer::timeout, [this] { _update_system_card(); });
    QObject::connect(&elapsed_timer_, &QTimer::timeout, [this] { show_elapsed(); });

    _build_ui();
    _listen_for_pieces();
    entry->on_submit = [this] { _send(); };
    QObject::connect(send_button, &QPushButton::clicked, root, [this] { _send(); });
    QObject::connect(stop_button, &QPushButton::clicked, root, [this] { _stop(); });
    set_tab_order();
    add_shortcuts();

    // The first size fits the screen the window opens on.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), PREFERRED_WINDOW_SIZE);
    const auto placement = place_window(available, root->layout()->minimumSize());
    root->setMinimumSize(placement.minimum);
    root->setGeometry(placement.geometry);
    // Typing goes straight into the entry as soon as the window shows: the window gives the
    // focus back to the child that had it last.
    entry->setFocus();

    _welcome();
    if (!core_failure_.empty()) {
        _append_message(AUTHOR_SYSTEM, ERROR_PREFIX + core_failure_, true);
        show_status(QString::fromUtf8(STATUS_ERROR));
    }
    _poll_queue();
    _animate();
    _update_clock();
    _update_system_card();
    root->installEventFilter(new AfterFirstPaint(root, [this] { _after_first_frame(); }));
}

void ORVAApp::_after_first_frame() {
    if (started || closing_)
        return;
    started = true;
    root->setWindowIcon(orb_icon());
    if (core) {
        try {
            speech = parts_.make_speech(*core, *parts_.roots);
            if (muted)
                speech.set_muted(true);
        } catch (...) {
            // The window works without a voice; the speech service reports nothing to it.
        }
        _check_ai();
    }
    _restore_conversation();
}

void ORVAApp::_restore_conversation() {
    if (!core)
        return;
    std::vector<MessageRow> rows;
    try {
        rows = core->recent_messages(RESTORED_MESSAGES);
    } catch (...) {
        _append_message(AUTHOR_SYSTEM,
                        ERROR_PREFIX + std::string("Perbualan lalu tidak dapat dibaca: ") +
                            error_text(std::current_exception()),
                        true);
        return;
    }
    std::vector<LogMessage> earlier;
    QStringList sent;
    for (const auto &row : rows) {
        const bool from_user = row.role == "user";
        const QString text = qstring(row.content);
        const QDateTime when = QDateTime::fromString(qstring(row.created_at), Qt::ISODate);
        LogMessage message{QString::fromUtf8(from_user ? AUTHOR_USER : AUTHOR_SYSTEM), text,
                           !from_user && row.content.starts_with("PENGESAHAN"), when};
        // Its action died with the process that asked; "sahkan" now finds nothing waiting.
        if (message.critical && row.content.starts_with(CONFIRMATION_HEADING))
            message.note = QString::fromUtf8(CONFIRMATION_LAPSED);
        // The help text's examples are not paths of this PC.
        message.link_paths = !row.content.starts_with(HELP_HEADING);
        earlier.push_back(std::move(message));
        if (from_user)
            sent << text;
    }
    chat->show_earlier(std::move(earlier));
    // Lines typed before the restore came in stay the newest.
    sent << entry->history();
    entry->set_history(std::move(sent));
}

void ORVAApp::_clear_view() {
    chat->clear_view();
}

void ORVAApp::set_tab_order() {
    // Reading order: the sidebar, the chat, the quick commands, then the command bar.
    std::vector<QWidget *> order(nav_buttons.begin(), nav_buttons.end());
    order.push_back(mute_button);
    order.push_back(chat);
    order.insert(order.end(), quick_buttons.begin(), quick_buttons.end());
    order.push_back(entry);
    order.push_back(send_button);
    order.push_back(stop_button);
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void ORVAApp::add_shortcuts() {
    struct Binding {
        QKeySequence keys;
        std::function<void()> action;
    };
    const Binding bindings[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_L), [this] { _clear_view(); }},
        {QKeySequence(Qt::Key_F1), [this] { _show_help(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] { _show_audit(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { root->close(); }},
        {QKeySequence(Qt::Key_Escape), [this] { _stop(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_M), [this] { _toggle_mute(); }},
    };
    for (const auto &binding : bindings) {
        auto *shortcut = new QShortcut(binding.keys, root);
        QObject::connect(shortcut, &QShortcut::activated, root, binding.action);
    }
}

ORVAApp::~ORVAApp() {
    for (auto *timer : {&poll_timer_, &orb_timer_, &clock_timer_, &telemetry_timer_})
        timer->stop();
    // Workers still running hold their own references to the core and the queue.
    pieces_->detach();
    delete root.data();
}

int ORVAApp::run() {
    if (!root)
        return 0;
    QEventLoop loop;
    QObject::connect(root, &QObject::destroyed, &loop, &QEventLoop::quit);
    root->show();
    loop.exec();
    return 0;
}

void ORVAApp::_check_ai() {
    auto start = [core = core, queue = result_queue, warm = parts_.warm_ai] {
        try {
            queue->put(ResultKind::ai_warmed, warm(*core));
        } catch (...) {
            // The badge keeps "CHECKING AI" until the first reply brings a key.
        }
    };
    try {
        workers_.start(std::move(start));
    } catch (const std::exception &) {
        // Without a thread there is no check; the first reply brings the key instead.
    }
}

void ORVAApp::_poll_queue() {
    while (auto event = result_queue->take()) {
        switch (event->kind) {
        case ResultKind::response:
            _show_reply(*event);
            break;
        case ResultKind::error:
            _show_failure(event->value);
            break;
        case ResultKind::ai_status:
            provider_reported_ = true;
            set_badge(event->value);
            break;
        case ResultKind::ai_warmed:
            // A check slower than the first reply would bring back what that reply changed.
            if (!provider_reported_)
                set_badge(event->value);
            break;
        }
    }
    poll_timer_.start(POLL_PERIOD_MS);
}

void ORVAApp::_append_message(std::string_view author, std::string_view text, bool critical) {
    chat->append_message({qstring(author), qstring(text), critical, QDateTime::currentDateTime()});
}

void ORVAApp::_set_busy(bool now_busy, const QString &status) {
    busy = now_busy;
    show_status(status);
    theme::set_text_colour(status_label, QColor(busy ? theme::AMBER : theme::CYAN));
    // Lines sent meanwhile wait their turn, so the send button stays; the stop button shows
    // while a line runs.
    stop_button->setVisible(busy);
    if (busy) {
        busy_since_.start();
        elapsed_timer_.start(1000);
    } else {
        elapsed_timer_.stop();
    }
}

void ORVAApp::show_status(const QString &status) {
    status_label->setText(status);
    status_label->setAccessibleName(QStringLiteral("Status: ") + spoken_status(status));
    QAccessibleEvent changed(status_label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void ORVAApp::show_elapsed() {
    // Once a line has run for a second, the status counts the seconds.
    const auto seconds = busy_since_.elapsed() / 1000;
    if (!busy || seconds < 1)
        return;
    status_label->setText(QString::fromUtf8(STATUS_PROCESSING) + QStringLiteral(" \u2022 ") + QString::number(seconds) +
                          QStringLiteral(" s"));
}

void ORVAApp::set_badge(std::string_view key) {
    const auto look = badge_look(key);
    ai_badge->setText(QString::fromUtf8(look.text));
    ai_badge->setAccessibleName(QStringLiteral("AI: ") + ai_badge->text().trimmed());
    theme::set_colours(ai_badge, QColor(look.colour), QColor(look.background));
}

void ORVAApp::_quick_command(const QString &command) {
    entry->setText(command);
    entry->setFocus();
    if (!command.endsWith(QLatin1Char(' ')))
        _send();
}

void ORVAApp::_focus_entry() {
    entry->setFocus();
}

void ORVAApp::_show_system_status() {
    _quick_command(QStringLiteral("status sistem"));
}

void ORVAApp::_show_help() {
    _quick_command(QStringLiteral("bantuan"));
}

std::string ORVAApp::audit_text() const {
    if (!core)
        throw std::runtime_error(core_failure_);
    return audit_dialog_text(core->recent_audit(AUDIT_ROWS));
}

void ORVAApp::_show_audit() {
    std::string text;
    try {
        text = audit_text();
    } catch (...) {
        // An unreadable store is reported like any other failure, not by ending the program.
        _append_message(AUTHOR_SYSTEM, ERROR_PREFIX + error_text(std::current_exception()), true);
        return;
    }
    // Opened, not executed: the timers and the queue keep running while it is up.
    auto *dialog = new QDialog(root);
    dialog->setObjectName(QStringLiteral("audit_dialog"));
    dialog->setWindowTitle(QString::fromUtf8(AUDIT_TITLE));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    auto *rows = new QPlainTextEdit(qstring(text));
    rows->setObjectName(QStringLiteral("audit_rows"));
    rows->setAccessibleName(QString::fromUtf8(AUDIT_TITLE));
    rows->setReadOnly(true);
    rows->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rows->setLineWrapMode(QPlainTextEdit::NoWrap);
    rows->setFont(theme::font(theme::Face::mono, 9));
    // Wide enough for the longest line, up to most of the window.
    const QFontMetrics metrics(rows->font());
    int widest = 0;
    for (const auto &line : rows->toPlainText().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    rows->setMinimumSize(std::min(widest + 40, root->width() * 9 / 10), metrics.lineSpacing() * 12);
    layout->addWidget(rows);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Tutup"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Back to typing once it closes, by Escape or by its button.
    QObject::connect(dialog, &QDialog::finished, root, [this] {
        if (!root)
            return;
        root->activateWindow();
        entry->setFocus();
    });
    dialog->open();
    buttons->button(QDialogButtonBox::Close)->setFocus();
}

// The placeholder is the entry's own hint, shown while it is empty, focused or not; the
// entry never holds it as text.
void ORVAApp::_clear_placeholder() {
    if (entry->text() == QLatin1String(PLACEHOLDER))
        entry->clear();
}

void ORVAApp::_restore_placeholder() {
    entry->setPlaceholderText(QString::fromUtf8(PLACEHOLDER));
}

void ORVAApp::_on_close() {
    if (!root || closing_)
        return;
    closing_ = true;
    for (auto *timer : {&poll_timer_, &orb_timer_, &clock_timer_, &telemetry_timer_})
        timer->stop();
    elapsed_timer_.stop();
    pieces_->detach();
    speech.close();
    // A command still running would outlive the window: end the children a worker waits on,
    // so that worker returns at once. A worker still waiting on anything else is let go.
    platform::end_running_children();
    workers_.release();
    root->deleteLater();
}

void ORVAApp::_welcome() {
    // The AI check starts with the rest of start-up, right after the first frame.
    _append_message(AUTHOR_SYSTEM, WELCOME);
}

} // namespace orva
