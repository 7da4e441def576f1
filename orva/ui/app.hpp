#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orva/core/assistant.hpp"
#include "orva/setup/program.hpp"
#include "orva/setup/roots.hpp"
#include "orva/ui/result_queue.hpp"
#include "orva/ui/worker_threads.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace orva {

class ChatLog;
class CommandEntry;
class OrbView;
class PieceBridge;

// The speech service as the window uses it: hand over every reply shown, close on exit; an
// answer written in pieces is spoken as its pieces arrive (begin_reply, add_text, then
// finish_reply with the text shown). Every call returns at once.
struct Speech {
    std::function<void(const std::string &reply)> say = [](const std::string &) {};
    std::function<void()> close = [] {};
    std::function<void()> stop = [] {};
    std::function<void()> begin_reply = [] {};
    std::function<void(std::string_view piece)> add_text = [](std::string_view) {};
    std::function<void(const std::string &shown)> finish_reply = [](const std::string &) {};
    std::function<void(bool muted)> set_muted = [](bool) {};
};

class SpeechOutput;

// The window's hold on a running speech service: each reply shown is spoken, and it is closed
// with the window.
Speech window_speech(std::shared_ptr<SpeechOutput> output);

using CoreFactory =
    std::function<std::shared_ptr<Assistant>(const std::filesystem::path &project, const std::filesystem::path &data)>;

// What the window takes from outside itself. The defaults are the real roots and core; a
// test replaces what it needs (a slow core, a failing status source). The telemetry source
// and the access test reach the operating system and have no default here: the program
// takes them from desktop_parts(), and without them the card keeps its "--" values and the
// access row reads "WINDOWS ACCESS".
struct AppParts {
    // Both folders; by default chosen from where the program runs.
    std::optional<Roots> roots;
    CoreFactory make_core;
    // The provider key after warming at start-up, and after each reply. Until the answer
    // engine reports a provider, both are "none", the key of a core without any AI.
    std::function<std::string(Assistant &)> warm_ai;
    std::function<std::string(Assistant &)> ai_provider;
    // The telemetry card's source and the access row's test.
    std::function<ActionResult(Assistant &)> system_status;
    std::function<bool()> is_admin;
    // The speech service, made right after the core; by default the real one.
    std::function<Speech(Assistant &, const Roots &)> make_speech;
};

// How many stored messages the window shows again after a restart.
inline constexpr int RESTORED_MESSAGES = 50;

// The parts of the real program: the folders it was given (the rest chosen as usual), the
// defaults above, and the PC actions' system status and access test.
AppParts desktop_parts(const ProgramOptions &options = {});

// The top-level window; its close request goes to the shell instead of closing at once.
class MainWindow : public QWidget {
  public:
    std::function<void()> on_close;

  protected:
    void closeEvent(QCloseEvent *event) override;
};

// The one window: a chat over ORVACore. Typed lines go to the core on a worker thread each,
// one at a time; a line sent while another runs waits for its turn. Replies come back through
// `result_queue`, drained on the window thread every 100 ms, and the pieces of an answer being
// written are passed to the window thread as they arrive, so the window thread never waits on
// the core. What the first frame does not need (the speech
// service, the AI check, the stored conversation, the window icon) starts right after it.
class ORVAApp {
  public:
    explicit ORVAApp(AppParts parts = {});
    ~ORVAApp();
    ORVAApp(const ORVAApp &) = delete;
    ORVAApp &operator=(const ORVAApp &) = delete;

    // Shows the window and runs its events until the window has been closed.
    int run();

    // Handlers, all on the window thread.
    void _send();
    // Runs the line now, or after the lines before it when one runs.
    void _submit_command(std::string_view text);
    // Esc, the stop button, or a line that says "berhenti" or "stop": the running line stops,
    // the lines waiting are dropped, and the voice stops.
    void _stop();
    // Ctrl+M and the header's voice toggle; the choice is kept in the user's settings.
    void _toggle_mute();
    void _poll_queue();
    void _append_message(std::string_view author, std::string_view text, bool critical = false);
    void _set_busy(bool busy, const QString &status);
    void _quick_command(const QString &command);
    void _focus_entry();
    void _show_system_status();
    void _show_help();
    void _show_audit();
    void _clear_placeholder();
    void _restore_placeholder();
    void _on_close();
    void _welcome();

    // The live indicators; each runs once and re-arms itself.
    void _animate();
    void _update_clock();
    void _update_system_card();

    // The audit dialog's text for the newest 20 entries.
    std::string audit_text() const;

    // The rest of start-up, run once right after the first frame has been painted.
    void _after_first_frame();
    // Shows the newest stored messages above this session and fills the entry's history.
    void _restore_conversation();
    // Ctrl+L: empties the chat view; the store keeps everything.
    void _clear_view();

    QPointer<MainWindow> root;
    std::filesystem::path project_root;
    std::filesystem::path data_root;
    // Absent when it could not be made (its store cannot be opened, say): the window still
    // opens and reports why on every line.
    std::shared_ptr<Assistant> core;
    Speech speech;
    std::shared_ptr<ResultQueue> result_queue;
    // A line runs (or its reply has yet to be shown); lines sent meanwhile wait in `waiting`.
    bool busy = false;
    std::deque<std::string> waiting;
    bool muted = false;
    double orb_phase = 0.0;
    // Set once _after_first_frame has run.
    bool started = false;

    ChatLog *chat = nullptr;
    CommandEntry *entry = nullptr;
    QPushButton *send_button = nullptr;
    QPushButton *stop_button = nullptr;
    QPushButton *mute_button = nullptr;
    QLabel *waiting_label = nullptr;
    QLabel *status_label = nullptr;
    QLabel *ai_badge = nullptr;
    QLabel *clock_label = nullptr;
    OrbView *orb = nullptr;
    QLabel *ram_value = nullptr;
    QLabel *disk_value = nullptr;
    QLabel *cpu_value = nullptr;
    std::array<QPushButton *, 4> nav_buttons{};
    std::vector<QPushButton *> quick_buttons;

  private:
    // Building the window (layout.cpp).
    void _build_ui();
    QWidget *_build_sidebar();
    QWidget *_build_main();
    QWidget *_build_status_cards();
    QWidget *_build_composer();
    QPushButton *_build_mute_button();
    QLabel *_metric(QVBoxLayout *card, const QString &label, const QString &initial);

    // Worker bodies; they touch only what they are given, never the window.
    static void _process(std::shared_ptr<Assistant> core, std::shared_ptr<ResultQueue> queue,
                         std::function<std::string(Assistant &)> ai_provider, std::string text);
    void _check_ai();

    // The line that runs now and what has been shown and said of its answer (line_flow.cpp).
    struct RunningLine {
        std::string partial;
        bool spoken_in_pieces = false;
        bool stopped = false;
    };
    void _run_line(std::string text);
    void _show_pieces(std::string pieces);
    void _show_reply(const ResultEvent &event);
    void _show_failure(const std::string &message);
    void _line_done(const char *status);
    void _show_waiting();
    void _listen_for_pieces();
    void _show_mute_state();

    void set_badge(std::string_view key);
    void show_status(const QString &status);
    void show_elapsed();
    void set_tab_order();
    void add_shortcuts();

    AppParts parts_;
    // Whether a reply has reported the provider, which then outranks the start-up check's.
    bool provider_reported_ = false;
    WorkerThreads workers_;
    RunningLine line_;
    std::shared_ptr<PieceBridge> pieces_;
    bool closing_ = false;
    std::string core_failure_;
    QElapsedTimer busy_since_;
    QTimer elapsed_timer_;
    QTimer poll_timer_;
    QTimer orb_timer_;
    QTimer clock_timer_;
    QTimer telemetry_timer_;
};

} // namespace orva
