// The interactive reader over libedit: emacs-style editing, history in a file searched with
// Ctrl-R, Ctrl-C clears the line instead of ending the program, Ctrl-D on an empty line ends the
// input.
//
// libedit reads the keys through read_key below rather than by itself, for two reasons: the bytes
// are decoded as UTF-8 here, whatever the locale, so a byte that is not UTF-8 is seen (and the
// line refused) instead of silently dropped; and Ctrl-C arrives as SIGINT, which the handler turns
// into a byte on a pipe that read_key waits on beside the terminal. While a line is answered, a
// watch thread reads that pipe instead.
#include <fcntl.h>
#include <histedit.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "app/cli/line_reader.hpp"
#include "orva/text/path.hpp"
#include "orva/text/utf8.hpp"

namespace orva::cli {
namespace {

constexpr int HISTORY_SIZE = 1000;
constexpr wchar_t CTRL_C = 0x03;
constexpr wchar_t CTRL_G = 0x07;
constexpr wchar_t CTRL_H = 0x08;
constexpr wchar_t CTRL_R = 0x12;
constexpr wchar_t DELETE = 0x7f;
constexpr const char *SEARCH_PROMPT = "cari sejarah: ";
constexpr char INTERRUPT = 'C';
constexpr char RESIZE = 'W';

int signal_pipe[2] = {-1, -1};

extern "C" void on_signal(int signo) {
    const int saved = errno;
    const char note = signo == SIGINT ? INTERRUPT : RESIZE;
    [[maybe_unused]] const auto written = ::write(signal_pipe[1], &note, 1);
    errno = saved;
}

// Away from the prompt nothing reads the signal pipe but this thread: Ctrl-C goes to
// `on_interrupt` at once, and a resize is kept for the next prompt.
class SignalWatch : public InterruptWatch {
  public:
    SignalWatch(std::function<void()> on_interrupt, std::atomic<bool> &resized) {
        if (::pipe2(done_, O_CLOEXEC) != 0)
            return;
        thread_ = std::thread([this, on_interrupt = std::move(on_interrupt), &resized] {
            for (;;) {
                pollfd fds[2] = {{signal_pipe[0], POLLIN, 0}, {done_[0], POLLIN, 0}};
                if (::poll(fds, 2, -1) < 0) {
                    if (errno == EINTR)
                        continue;
                    return;
                }
                if (fds[1].revents)
                    return;
                char note = 0;
                while (::read(signal_pipe[0], &note, 1) == 1) {
                    if (note == RESIZE)
                        resized = true;
                    else
                        on_interrupt();
                }
            }
        });
    }

    ~SignalWatch() override {
        if (thread_.joinable()) {
            [[maybe_unused]] const auto written = ::write(done_[1], "x", 1);
            thread_.join();
        }
        for (int fd : done_) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    SignalWatch(const SignalWatch &) = delete;
    SignalWatch &operator=(const SignalWatch &) = delete;

  private:
    int done_[2] = {-1, -1};
    std::thread thread_;
};

class EditLineReader : public LineReader {
  public:
    EditLineReader(const std::filesystem::path &history_file, std::string prompt, std::function<void()> on_interrupt)
        : history_file_(text::utf8(history_file)), prompt_(std::move(prompt)), on_interrupt_(std::move(on_interrupt)) {
        use_utf8_locale();
        if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            signal_pipe[0] = signal_pipe[1] = -1;
        struct sigaction action {};
        action.sa_handler = on_signal;
        action.sa_flags = SA_RESTART; // the engine's own waits are not to be cut short
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &old_int_);
        sigaction(SIGWINCH, &action, &old_winch_);

        history_ = history_init();
        history(history_, &event_, H_SETSIZE, HISTORY_SIZE);
        history(history_, &event_, H_SETUNIQUE, 1);
        history(history_, &event_, H_LOAD, history_file_.c_str());

        editor_ = el_init("orva-cli", stdin, stdout, stderr);
        el_set(editor_, EL_CLIENTDATA, this);
        el_set(editor_, EL_EDITOR, "emacs");
        el_set(editor_, EL_PROMPT, &EditLineReader::prompt_of);
        el_set(editor_, EL_HIST, history, history_);
        el_set(editor_, EL_GETCFN, &EditLineReader::read_key);
        el_set(editor_, EL_ADDFN, "orva-interrupt", "clear the line", &EditLineReader::interrupt);
        el_set(editor_, EL_BIND, "^C", "orva-interrupt", nullptr);
        el_set(editor_, EL_ADDFN, "orva-search", "search the history", &EditLineReader::search_history);
        el_set(editor_, EL_BIND, "^R", "orva-search", nullptr);
        el_source(editor_, nullptr); // the user's ~/.editrc, as with other libedit programs
    }

    ~EditLineReader() override {
        el_end(editor_);
        history_end(history_);
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGWINCH, &old_winch_, nullptr);
        for (int &fd : signal_pipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }

    EditLineReader(const EditLineReader &) = delete;
    EditLineReader &operator=(const EditLineReader &) = delete;

    std::optional<InputLine> read_line() override {
        // A Ctrl-C pressed while the last line was being answered is not meant for this one.
        drain_signals();
        if (resized_.exchange(false))
            el_resize(editor_);
        for (;;) {
            invalid_ = false;
            forget_line_ = false;
            int count = 0;
            const char *line = el_gets(editor_, &count);
            if (!line || count <= 0)
                return std::nullopt;
            if (forget_line_)
                continue;
            std::string text(line, static_cast<std::size_t>(count));
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            return InputLine{std::move(text), !invalid_};
        }
    }

    void remember(const std::string &line) override {
        history(history_, &event_, H_ENTER, line.c_str());
        // Written after every line, so that a session that is killed keeps what it sent. The
        // conversation is private: the file is the user's alone.
        const int fd = ::open(history_file_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        history(history_, &event_, H_SAVE, history_file_.c_str());
    }

    std::unique_ptr<InterruptWatch> watch_interrupts(std::function<void()> on_interrupt) override {
        if (signal_pipe[0] < 0)
            return nullptr;
        return std::make_unique<SignalWatch>(std::move(on_interrupt), resized_);
    }

  private:
    // Key input is decoded here, so only the screen output depends on the locale: make it UTF-8.
    static void use_utf8_locale() {
        std::setlocale(LC_CTYPE, "");
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
            std::setlocale(LC_CTYPE, "C.UTF-8");
    }

    static EditLineReader &self(EditLine *editor) {
        void *data = nullptr;
        el_get(editor, EL_CLIENTDATA, &data);
        return *static_cast<EditLineReader *>(data);
    }

    static char *prompt_of(EditLine *editor) { return self(editor).prompt_.data(); }

    // Ctrl-C: show it, end the line, and forget it.
    static unsigned char interrupt(EditLine *editor, int) {
        auto &reader = self(editor);
        reader.forget_line_ = true;
        if (reader.on_interrupt_)
            reader.on_interrupt_();
        const LineInfo *info = el_line(editor);
        el_cursor(editor, static_cast<int>(info->lastchar - info->cursor));
        el_insertstr(editor, "^C");
        el_push(editor, "\n");
        return CC_REFRESH;
    }

    // Ctrl-R: the newest line of the history that holds what is typed, shown above
    // "cari sejarah: " and the typed text. Ctrl-R again looks further back, Backspace takes back
    // a character, Enter sends the line found (nothing at all when nothing was found), Ctrl-G
    // puts back the line as it was, and any other key takes the line found and then acts on it.
    static unsigned char search_history(EditLine *editor, int) { return self(editor).search(); }

    unsigned char search() {
        const std::u32string before = current_line();
        std::vector<std::u32string> lines; // newest first
        HistEvent event{};
        for (int at = history(history_, &event, H_FIRST); at != -1; at = history(history_, &event, H_NEXT))
            lines.push_back(text::to_u32(text::decode_lossy(event.str)));
        std::u32string typed;
        std::size_t found = 0; // lines.size(): nothing
        const auto find_from = [&](std::size_t start) {
            for (std::size_t i = start; i < lines.size(); ++i) {
                if (lines[i].find(typed) != std::u32string::npos)
                    return i;
            }
            return lines.size();
        };
        const auto shown = [&] { return typed.empty() ? before : found < lines.size() ? lines[found] : U""; };
        for (;;) {
            set_line(shown() + U"\n" + text::to_u32(SEARCH_PROMPT) + typed);
            el_set(editor_, EL_REFRESH);
            wchar_t key = 0;
            if (el_wgetc(editor_, &key) != 1) {
                set_line(before);
                return CC_REFRESH;
            }
            if (key == CTRL_C) {
                set_line(U"");
                return interrupt(editor_, 0);
            }
            if (key == L'\r' || key == L'\n') {
                const bool nothing = !typed.empty() && found >= lines.size();
                set_line(nothing ? U"" : shown());
                forget_line_ = nothing;
                el_push(editor_, "\n");
                return CC_REFRESH;
            }
            if (key == CTRL_G) {
                set_line(before);
                return CC_REFRESH;
            }
            if (key == CTRL_R) {
                if (!typed.empty() && found < lines.size()) {
                    if (const auto older = find_from(found + 1); older < lines.size())
                        found = older;
                }
                continue;
            }
            if (key == DELETE || key == CTRL_H) {
                if (!typed.empty()) {
                    typed.pop_back();
                    found = find_from(0);
                }
                continue;
            }
            if (key < 0x20) {
                set_line(shown());
                const wchar_t again[] = {key, 0};
                el_wpush(editor_, again);
                return CC_REFRESH;
            }
            typed.push_back(static_cast<char32_t>(key));
            // The line found so far is kept while it still holds the longer text.
            found = find_from(found < lines.size() ? found : 0);
        }
    }

    std::u32string current_line() const {
        const LineInfoW *info = el_wline(editor_);
        return {info->buffer, info->lastchar};
    }

    void set_line(const std::u32string &line) {
        const LineInfoW *info = el_wline(editor_);
        el_cursor(editor_, static_cast<int>(info->lastchar - info->cursor));
        info = el_wline(editor_);
        el_wdeletestr(editor_, static_cast<int>(info->cursor - info->buffer));
        if (!line.empty())
            el_winsertstr(editor_, std::wstring(line.begin(), line.end()).c_str());
    }

    void drain_signals() {
        char notes[64];
        while (signal_pipe[0] >= 0 && ::read(signal_pipe[0], notes, sizeof notes) > 0) {
        }
    }

    // One byte from the terminal: 1 with the byte, 0 at the end of the input, -1 on an error, and
    // 1 with `interrupt` set when Ctrl-C came first.
    int next_byte(unsigned char &byte, bool &interrupt) {
        if (pending_interrupt_) {
            pending_interrupt_ = false;
            interrupt = true;
            return 1;
        }
        if (pushed_back_ >= 0) {
            byte = static_cast<unsigned char>(pushed_back_);
            pushed_back_ = -1;
            return 1;
        }
        for (;;) {
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
            if (::poll(fds, signal_pipe[0] >= 0 ? 2 : 1, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            if (fds[1].revents & POLLIN) {
                char note = 0;
                while (::read(signal_pipe[0], &note, 1) == 1) {
                    if (note == RESIZE)
                        el_resize(editor_);
                    else
                        interrupt = true;
                }
                if (interrupt)
                    return 1;
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const auto n = ::read(STDIN_FILENO, &byte, 1);
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                return n < 0 ? -1 : static_cast<int>(n);
            }
        }
    }

    static int utf8_length(unsigned char lead) {
        if (lead < 0x80)
            return 1;
        if ((lead & 0xE0) == 0xC0)
            return 2;
        if ((lead & 0xF0) == 0xE0)
            return 3;
        if ((lead & 0xF8) == 0xF0)
            return 4;
        return 0;
    }

    // libedit's key source: one character, decoded from UTF-8. A byte that does not belong to a
    // valid sequence marks the line and shows as U+FFFD; what cut the sequence short is kept for
    // the next key.
    static int read_key(EditLine *editor, wchar_t *out) {
        auto &reader = self(editor);
        unsigned char byte = 0;
        bool interrupt = false;
        const int got = reader.next_byte(byte, interrupt);
        if (interrupt) {
            *out = CTRL_C;
            return 1;
        }
        if (got <= 0)
            return got;
        const int length = utf8_length(byte);
        std::string sequence(1, static_cast<char>(byte));
        for (int i = 1; i < length; ++i) {
            unsigned char next = 0;
            bool cut = false;
            if (reader.next_byte(next, cut) <= 0)
                break;
            if (cut) {
                reader.pending_interrupt_ = true;
                break;
            }
            if ((next & 0xC0) != 0x80) {
                reader.pushed_back_ = next;
                break;
            }
            sequence += static_cast<char>(next);
        }
        if (length == 0 || !text::is_valid_utf8(sequence)) {
            reader.invalid_ = true;
            *out = static_cast<wchar_t>(0xFFFD);
            return 1;
        }
        *out = static_cast<wchar_t>(text::to_u32(sequence).front());
        return 1;
    }

    std::string history_file_;
    std::string prompt_;
    std::function<void()> on_interrupt_;
    EditLine *editor_ = nullptr;
    History *history_ = nullptr;
    HistEvent event_{};
    struct sigaction old_int_ {};
    struct sigaction old_winch_ {};
    bool invalid_ = false;
    // The line that ends now is not sent: Ctrl-C, or Enter after a search that found nothing.
    bool forget_line_ = false;
    std::atomic<bool> resized_ = false;
    bool pending_interrupt_ = false;
    int pushed_back_ = -1;
};

} // namespace

std::unique_ptr<LineReader> terminal_reader(const std::filesystem::path &history_file, std::string prompt,
                                            std::function<void()> on_interrupt) {
    return std::make_unique<EditLineReader>(history_file, std::move(prompt), std::move(on_interrupt));
}

} // namespace orva::cli
