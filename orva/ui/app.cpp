#include "orva/ui/app.hpp"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTime>

#include <exception>
#include <thread>

#include "orva/core/engine.hpp"
#include "orva/core/error_text.hpp"
#include "orva/core/service_addresses.hpp"
#include "orva/core/speech_output.hpp"
#include "orva/platform/environment.hpp"
#include "orva/ui/audit_text.hpp"
#include "orva/ui/chat_log.hpp"
#include "orva/ui/orb.hpp"
#include "orva/ui/texts.hpp"
#include "orva/ui/theme.hpp"

namespace orva {
namespace {

constexpr int POLL_PERIOD_MS = 100;
constexpr int AUDIT_ROWS = 20;

// The entry's focus changes drive the placeholder.
class FocusWatcher : public QObject {
  public:
    FocusWatcher(QObject *parent, std::function<void()> gained, std::function<void()> lost)
        : QObject(parent), gained_(std::move(gained)), lost_(std::move(lost)) {}

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::FocusIn)
            gained_();
        else if (event->type() == QEvent::FocusOut)
            lost_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> gained_;
    std::function<void()> lost_;
};

// Fills in the real thing for every part a caller left out, except the two that reach the
// operating system (see desktop_parts).
AppParts with_defaults(AppParts parts) {
    if (!parts.roots)
        parts.roots = choose_roots(platform::executable_path(), ORVA_SOURCE_DIR, ORVA_BINARY_DIR);
    if (!parts.make_core)
        parts.make_core = [](const std::filesystem::path &project, const std::filesystem::path &data) {
            return std::make_shared<ORVACore>(project, data, service_addresses_from_environment());
        };
    if (!parts.warm_ai)
        parts.warm_ai = [](Assistant &core) { return core.warm_ai(); };
    if (!parts.make_speech)
        parts.make_speech = [](Assistant &core, const Roots &roots) {
            std::shared_ptr<SpeechOutput> output = start_speech(roots.project, core.current_settings(), roots.data);
            return Speech{[output](const std::string &reply) { output->say(reply); }, [output] { output->close(); }};
        };
    if (!parts.ai_provider)
        parts.ai_provider = [](Assistant &core) { return core.ai_provider(); };
    return parts;
}

QString qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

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
    root->resize(1240, 780);
    root->setMinimumSize(980, 680);
    root->setStyleSheet(theme::style_sheet());
    root->on_close = [this] { _on_close(); };

    project_root = parts_.roots->project;
    data_root = parts_.roots->data;
    std::filesystem::create_directories(data_root);

    core = parts_.make_core(project_root, data_root);
    speech = parts_.make_speech(*core, *parts_.roots);
    result_queue = std::make_shared<ResultQueue>();

    for (auto *timer : {&poll_timer_, &orb_timer_, &clock_timer_, &telemetry_timer_})
        timer->setSingleShot(true);
    QObject::connect(&poll_timer_, &QTimer::timeout, [this] { _poll_queue(); });
    QObject::connect(&orb_timer_, &QTimer::timeout, [this] { _animate(); });
    QObject::connect(&clock_timer_, &QTimer::timeout, [this] { _update_clock(); });
    QObject::connect(&telemetry_timer_, &QTimer::timeout, [this] { _update_system_card(); });

    _build_ui();
    QObject::connect(entry, &QLineEdit::returnPressed, root, [this] { _send(); });
    QObject::connect(send_button, &QPushButton::clicked, root, [this] { _send(); });
    entry->installEventFilter(new FocusWatcher(
        entry, [this] { _clear_placeholder(); }, [this] { _restore_placeholder(); }));
    // The window itself takes the first focus, so the placeholder shows until the user
    // clicks into the entry.
    root->setFocusPolicy(Qt::ClickFocus);
    root->setFocus();

    _welcome();
    _poll_queue();
    _animate();
    _update_clock();
    _update_system_card();
}

ORVAApp::~ORVAApp() {
    for (auto *timer : {&poll_timer_, &orb_timer_, &clock_timer_, &telemetry_timer_})
        timer->stop();
    // Workers still running hold their own references to the core and the queue.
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

void ORVAApp::_send() {
    if (busy)
        return;
    const QString text = entry->text().trimmed();
    if (text.isEmpty() || text == QLatin1String(PLACEHOLDER))
        return;
    entry->clear();
    _submit_command(text.toStdString());
}

void ORVAApp::_submit_command(std::string_view text) {
    if (busy || qstring(text).trimmed().isEmpty())
        return;
    _append_message(AUTHOR_USER, text);
    _set_busy(true, QString::fromUtf8(STATUS_PROCESSING));
    try {
        workers_.start([core = core, queue = result_queue, provider = parts_.ai_provider, line = std::string(text)] {
            _process(core, queue, provider, line);
        });
    } catch (const std::exception &e) {
        // No thread, no reply: report it through the queue like any other failure.
        result_queue->put(ResultKind::error, e.what());
    }
}

void ORVAApp::_process(std::shared_ptr<Assistant> core, std::shared_ptr<ResultQueue> queue,
                       std::function<std::string(Assistant &)> ai_provider, std::string text) {
    try {
        auto reply = core->handle(text);
        queue->put(ResultKind::response, std::move(reply));
        queue->put(ResultKind::ai_status, ai_provider(*core));
    } catch (...) {
        queue->put(ResultKind::error, error_text(std::current_exception()));
    }
}

void ORVAApp::_check_ai() {
    auto start = [core = core, queue = result_queue, warm = parts_.warm_ai] {
        try {
            queue->put(ResultKind::ai_status, warm(*core));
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
            _append_message(AUTHOR_SYSTEM, event->value, event->value.starts_with("PENGESAHAN"));
            speech.say(event->value);
            _set_busy(false, QString::fromUtf8(STATUS_READY));
            break;
        case ResultKind::error:
            _append_message(AUTHOR_SYSTEM, ERROR_PREFIX + event->value, true);
            _set_busy(false, QString::fromUtf8(STATUS_ERROR));
            break;
        case ResultKind::ai_status:
            set_badge(event->value);
            break;
        }
    }
    poll_timer_.start(POLL_PERIOD_MS);
}

void ORVAApp::_append_message(std::string_view author, std::string_view text, bool critical) {
    append_chat_message(*chat, author, text, critical, QTime::currentTime());
}

void ORVAApp::_set_busy(bool now_busy, const QString &status) {
    busy = now_busy;
    status_label->setText(status);
    theme::set_text_colour(status_label, QColor(busy ? theme::AMBER : theme::CYAN));
    send_button->setEnabled(!busy);
}

void ORVAApp::set_badge(std::string_view key) {
    const auto look = badge_look(key);
    ai_badge->setText(QString::fromUtf8(look.text));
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
    auto *box =
        new QMessageBox(QMessageBox::Information, QString::fromUtf8(AUDIT_TITLE), qstring(text), QMessageBox::Ok, root);
    box->setObjectName(QStringLiteral("audit_dialog"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void ORVAApp::_clear_placeholder() {
    if (entry->text() == QLatin1String(PLACEHOLDER))
        entry->clear();
}

void ORVAApp::_restore_placeholder() {
    if (entry->text().isEmpty())
        entry->setText(QString::fromUtf8(PLACEHOLDER));
}

void ORVAApp::_on_close() {
    if (!root || closing_)
        return;
    closing_ = true;
    for (auto *timer : {&poll_timer_, &orb_timer_, &clock_timer_, &telemetry_timer_})
        timer->stop();
    speech.close();
    // A worker still waiting on the core is let go, not awaited.
    workers_.release();
    root->deleteLater();
}

void ORVAApp::_welcome() {
    _append_message(AUTHOR_SYSTEM, WELCOME);
    _check_ai();
}

} // namespace orva
