// A long run of the real orva-cli --json: thousands of mixed lines (file commands in a sandbox with
// their confirmations and cancels, undo, arithmetic, fixed facts, questions to loopback services of
// which one in ten misbehaves), reporting what would show a slow leak or drift: the program's
// resident memory every 1,000 lines, the store's rows against what was sent, and the reply times
// per kind of line at the start and at the end.
//   soak [LINES] [--show]    (default 10000; ORVA_CLI_PATH names the program; --show prints each
//                            line and its reply, to see that the mix does what it should)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "orva/platform/process.hpp"
#include "tests/support/fake_service.hpp"
#include "tests/support/gemini_fake.hpp"
#include "tests/support/ollama_fake.hpp"
#include "tests/support/rss_fake.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/stand_ins.hpp"
#include "tests/support/translate_fake.hpp"
#include "tests/support/wikipedia_fake.hpp"

// Feeds a repeating mix of lines to a child program, over pipes or through its window, and reports
// timings, memory and stored rows. main starts the loopback services and writes the settings and
// environment first, because the child receives a copy of the environment when it is spawned. It
// then passes one line at a time to a FrontEnd, which returns only when the reply is there, so no
// two lines overlap. Once finish has ended the program, query_text reads the SQLite store and
// percentile sums up the collected times.
extern char **environ;

namespace {

using namespace orva::test;
using Clock = std::chrono::steady_clock;

// One line of the mix: what is typed, and what kind of line it is for the report.
struct Line {
    std::string text;
    std::string kind;
    bool misbehave = false; // a question whose cloud service fails this time
};

// The mix repeats every 20 lines; N numbers the round so every file and folder is new.
std::vector<Line> round_of_lines(int n) {
    const std::string id = std::to_string(n);
    // Even rounds confirm the deletion and cancel the undo; odd rounds cancel the deletion and
    // confirm the undo, so both answers meet both kinds of request.
    const bool confirm = n % 2 == 0;
    // Ten rounds hold 20 questions, and two of them are marked to fail: the first in round 0 and
    // the second in round 5. The divisor n % 9 + 1 stays between 1 and 9, so the division never
    // meets zero: n = 8 gives 9 and n = 9 gives 1 again.
    return {
        {"buat folder soak-" + id, "command"},
        {"buat fail soak-" + id + ".txt", "command"},
        {"berapa " + id + " tambah 7", "arithmetic"},
        {"ceritakan tentang bandar nombor " + id, "question", n % 10 == 0},
        {"padam fail soak-" + id + ".txt", "command"},
        {confirm ? "sahkan" : "batal", "confirm"},
        {"Apa itu XAU/USD?", "fact"},
        {"urungkan", "undo"},
        {confirm ? "batal" : "sahkan", "confirm"},
        {"berapa " + id + " kali 3", "arithmetic"},
        {"status sistem", "command"},
        {"siapa perdana menteri ke-4?", "fact"},
        {"buat folder soak-" + id + "-b", "command"},
        {"berapa 1000 bahagi " + std::to_string(n % 9 + 1), "arithmetic"},
        {"sejarah tindakan", "undo"},
        {"terangkan sejarah nombor " + id, "question", n % 10 == 5},
        {"hello", "other"},
        {"berapa " + id + " tolak 1", "arithmetic"},
        {"padam folder soak-" + id + "-b", "command"},
        {"batal", "confirm"},
    };
}

// The cloud's failures in turn: a hang until the client's limit, a reset, a quota, a server
// error, a body that is not JSON.
void misbehave(GeminiFake &gemini, int turn) {
    // turn counts the failing questions of the whole run, not the rounds. One comes every five
    // rounds, so all five faults are seen once in 25 rounds, or 500 lines. The chosen fault stays
    // set until main calls behave().
    switch (turn % 5) {
    case 0:
        gemini.misbehave(Fault::NeverAnswer);
        break;
    case 1:
        gemini.misbehave(Fault::Reset);
        break;
    case 2:
        gemini.misbehave(Fault::Status, 429);
        break;
    case 3:
        gemini.misbehave(Fault::Status, 500);
        break;
    default:
        gemini.misbehave(Fault::Malformed);
        break;
    }
}

// What the lines are typed into.
class FrontEnd {
  public:
    // main owns the front end through a pointer to this base, so the destructor must be virtual
    // for the child to be closed and reaped.
    virtual ~FrontEnd() = default;
    // Sends the line and waits for its reply; nothing for a reply with no text.
    virtual std::string ask(const std::string &line) = 0;
    // Resident and anonymous memory in kB.
    virtual std::pair<long, long> memory() const = 0;
    // Ends the program; its exit status.
    virtual int finish() = 0;
};

// Reads Linux's /proc status file of the process. If it cannot be opened, or a key is missing,
// that figure stays 0.
std::pair<long, long> memory_of(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    long rss = 0, anon = 0;
    // The file is read word by word: after "VmRSS:" the next word is the number, and the "kB"
    // behind it is then read as a key that matches nothing.
    for (std::string key; status >> key;) {
        if (key == "VmRSS:")
            status >> rss;
        else if (key == "RssAnon:")
            status >> anon;
    }
    return {rss, anon};
}

// args[0] must be a path, since posix_spawn does not search PATH. The pointers in argv lead into
// args, which outlives the call.
pid_t spawn(const std::vector<std::string> &args, posix_spawn_file_actions_t *actions = nullptr) {
    std::vector<char *> argv;
    for (const auto &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t pid = -1;
    // Passing environ hands on what main has set with setenv. Failure comes back as the return
    // value, not through errno.
    if (posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

// Blocks until the child ends. A child killed by a signal has no exit status and gives -1, which
// main counts as a failed run.
int wait_status(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// orva-cli --json on pipes.
class Cli : public FrontEnd {
  public:
    Cli(const std::vector<std::string> &args) {
        int in[2], out[2];
        // Close-on-exec keeps the parent's pipe ends out of the child. If the child held a copy of
        // the write end of its own input, it would never see end of file when finish closes to_.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The copies that dup2 makes on 0 and 1 do not carry the close-on-exec flag, so these two
        // stay open in the child.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        pid_ = spawn(args, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // With the child's ends closed on this side, from_ reaches end of file when the child is
        // gone, and ask can report it instead of waiting.
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    // The pipes are closed before the wait, so a child still reading its input sees the end of it.
    // After finish, to_ is null and pid_ is -1, and neither step is done twice.
    ~Cli() override {
        if (to_)
            std::fclose(to_);
        if (from_)
            std::fclose(from_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }

    std::string ask(const std::string &line) override {
        std::fputs((line + "\n").c_str(), to_);
        // A stdio stream on a pipe is fully buffered: without the flush the line could stay here
        // while both sides wait for each other.
        std::fflush(to_);
        std::string reply;
        std::array<char, 65536> buffer{};
        // One fgets call takes at most 65,535 characters, so a longer reply arrives in pieces,
        // which are joined until the line feed shows that it is complete.
        while (std::fgets(buffer.data(), buffer.size(), from_)) {
            reply += buffer.data();
            if (!reply.empty() && reply.back() == '\n') {
                // With exceptions turned off, bad JSON gives a discarded value that is not an
                // object, so it ends as an empty reply and is counted under "no-text".
                const auto object = nlohmann::json::parse(reply, nullptr, false);
                return object.is_object() && object.contains("reply") && object["reply"].is_string()
                           ? object["reply"].get<std::string>()
                           : std::string();
            }
        }
        throw std::runtime_error("orva-cli ended after \"" + line + "\"");
    }

    std::pair<long, long> memory() const override { return memory_of(pid_); }

    // Closing the input is the signal to end, so it must come before the wait. Call it once: to_
    // is null afterwards.
    int finish() override {
        std::fclose(to_);
        to_ = nullptr;
        const int status = wait_status(pid_);
        pid_ = -1;
        return status;
    }

  private:
    pid_t pid_ = -1;
    std::FILE *to_ = nullptr;
    std::FILE *from_ = nullptr;
};

// Joins columns with a space and rows with a comma, as in "assistant 10000, user 10000". NULL
// becomes an empty string, and a store that cannot be opened gives an empty result.
std::string query_text(const std::filesystem::path &db_path, const std::string &sql) {
    sqlite3 *db = nullptr;
    std::string out;
    // Read-only mode does not create a missing file, so Window can ask before the program has made
    // its store.
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void *text, int columns, char **values, char **) {
                auto &joined = *static_cast<std::string *>(text);
                for (int i = 0; i < columns; ++i)
                    joined += std::string(i ? " " : (joined.empty() ? "" : ", ")) + (values[i] ? values[i] : "");
                // Any other value would make sqlite3_exec stop after this row.
                return 0;
            },
            &out, nullptr);
    }
    // A failed open can still leave a handle that needs closing; closing a null one does nothing.
    sqlite3_close(db);
    return out;
}

// What `args` printed, without its last line end.
std::string output_of(const std::vector<std::string> &args) {
    std::string text = orva::platform::run(args, std::chrono::seconds(30)).out;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The window on the caller's display: each line typed into its entry with xdotool (the entry
// holds the focus from the start), its reply awaited in the store.
class Window : public FrontEnd {
  public:
    Window(const std::vector<std::string> &args, std::filesystem::path store)
        : store_(std::move(store)), program_(start(args)) {
        // 300 tries with 100 ms between them make the 30 s, to which the xdotool runs themselves
        // add.
        for (int tries = 0; tries < 300 && window_.empty(); ++tries) {
            window_ = output_of({XDOTOOL, "search", "--name", "^ORVA AI"});
            if (window_.empty())
                ::usleep(100'000);
        }
        if (window_.empty())
            throw std::runtime_error("the window did not appear within 30 s");
        // The search prints one window id per line; the first is kept.
        window_ = window_.substr(0, window_.find('\n'));
        // ask types without naming a window, so the keys go to whichever one has the focus.
        output_of({XDOTOOL, "windowfocus", "--sync", window_});
    }
    // The reply is known by the number of assistant rows: after the third line the count must read
    // "3". This needs a store that starts empty and gains exactly one such row per line. The time
    // main measures therefore includes the xdotool runs and the 5 ms polling steps.
    std::string ask(const std::string &line) override {
        const std::string answered = std::to_string(++sent_);
        // The "--" ends the options, so a line that starts with a dash is still typed as text.
        output_of({XDOTOOL, "type", "--delay", "0", "--", line});
        output_of({XDOTOOL, "key", "Return"});
        const auto deadline = Clock::now() + std::chrono::seconds(150);
        while (query_text(store_, "SELECT count(*) FROM messages WHERE role = 'assistant'") != answered) {
            if (Clock::now() > deadline)
                throw std::runtime_error("no reply to \"" + line + "\" within 150 s");
            ::usleep(5'000);
        }
        return query_text(store_, "SELECT content FROM messages WHERE role = 'assistant' ORDER BY id DESC LIMIT 1");
    }

    std::pair<long, long> memory() const override { return memory_of(program_.pid()); }

    // A window that has not closed 30 s after the key press gives -1, which main counts as a
    // failed run.
    int finish() override {
        output_of({XDOTOOL, "key", "ctrl+q"});
        const auto ended = program_.wait(std::chrono::seconds(30));
        return ended.timed_out ? -1 : ended.exit_code;
    }

  private:
    static constexpr const char *XDOTOOL = "/usr/bin/xdotool";

    // A window still open when the run ends is closed with the Process.
    static orva::platform::Process start(const std::vector<std::string> &args) {
        auto started = orva::platform::Process::start(args, {.capture = false});
        if (!started)
            throw std::runtime_error("cannot start " + args[0]);
        return std::move(*started);
    }

    std::filesystem::path store_;
    orva::platform::Process program_;
    std::string window_;
    long sent_ = 0;
};

// Takes a copy because it sorts. The index is p times the count, rounded down and held to the last
// element: for four values p = 0.5 gives index 2, the third smallest. No values give 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

} // namespace

int main(int argc, char **argv) {
    int total = 10000;
    bool show = false, window = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--show")
            show = true;
        else if (arg == "--window")
            window = true;
        else
            total = std::stoi(arg);
    }
    // Each mode has its own variable. Without it the run ends with 2, apart from the 1 of a
    // program that ended badly.
    const char *program = std::getenv(window ? "ORVA_WINDOW_PATH" : "ORVA_CLI_PATH");
    if (!program) {
        std::cerr << (window ? "ORVA_WINDOW_PATH names orva\n" : "ORVA_CLI_PATH names orva-cli\n");
        return 2;
    }

    // Locals are destroyed in reverse order, so front_end, declared further down, ends its program
    // before the services and the sandbox go.
    Sandbox sandbox;
    GeminiFake gemini;
    OllamaFake ollama;
    WikipediaFake en{"en"}, ms{"ms"};
    RssFake web;
    TranslateFake translate;
    only_stand_ins_on_path(sandbox);
    // Recycling is real, into the sandbox's own trash.
    add_script(sandbox, "gio", "exec /usr/bin/gio \"$@\"");
    gemini.reply_text("Jawapan awan yang ringkas.");
    ollama.models({"qwen2.5:3b"});
    ollama.chat_reply("Jawapan tempatan yang ringkas.");
    en.articles({{"Kuala Lumpur", "city", 101, "Kuala Lumpur is the capital of Malaysia."}});
    ms.articles({});
    web.items({{"Bandar", "https://bandar.example/", "A city is a large settlement."}});
    translate.segments({"a city"});

    const auto project = sandbox.root() / "project", data = sandbox.root() / "data";
    // Opening a file for writing does not create its folder, so the config folder must be there
    // before settings.json is written.
    std::filesystem::create_directories(project / "config");
    std::filesystem::create_directories(data / "config");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program starts.
    std::ofstream(data / "config" / "settings.json") << nlohmann::json{{"ollama_url", ollama.origin()}}.dump();
    ::setenv("ORVA_GEMINI_URL", gemini.origin().c_str(), 1);
    ::setenv("GEMINI_API_KEY", "AIzaORVA-soak-key", 1);
    ::setenv("ORVA_WIKIPEDIA_EN_URL", en.origin().c_str(), 1);
    ::setenv("ORVA_WIKIPEDIA_MS_URL", ms.origin().c_str(), 1);
    ::setenv("ORVA_WEB_SEARCH_URL", web.origin().c_str(), 1);
    ::setenv("ORVA_TRANSLATE_URL", translate.origin().c_str(), 1);
    ::setenv("ORVA_VOICE_URL", "http://127.0.0.1:9", 1);
    ::setenv("ORVA_YOUTUBE_URL", "http://127.0.0.1:9", 1);

    const auto db = data / "database" / "orva.db";
    const std::vector<std::string> args{program, "--project-root", project.string(), "--data-root", data.string()};
    std::unique_ptr<FrontEnd> front_end;
    if (window)
        front_end = std::make_unique<Window>(args, db);
    else {
        auto cli_args = args;
        // Goes in behind the program's path, which must stay first because spawn runs args[0].
        cli_args.insert(cli_args.begin() + 1, "--json");
        front_end = std::make_unique<Cli>(cli_args);
    }
    struct Timing {
        int index;
        std::string kind;
        double ms;
    };
    std::vector<Timing> timings;
    std::map<std::string, int> sent_by_kind, errors_by_kind;
    int faults = 0;
    std::vector<long> rss_by_thousand;
    const auto started = Clock::now();
    std::printf("%8s %10s %10s %8s\n", "lines", "rss kB", "anon kB", "seconds");
    // index runs on across rounds while round numbers the files, so a total that is no multiple of
    // 20 stops in the middle of a round.
    for (int round = 0, index = 0; index < total; ++round) {
        for (const auto &line : round_of_lines(round)) {
            if (index >= total)
                break;
            // The fault is set just before its question and lifted right after the reply, so the
            // lines that follow meet a working service.
            if (line.misbehave)
                misbehave(gemini, faults++);
            const auto begun = Clock::now();
            const auto reply = front_end->ask(line.text);
            timings.push_back(
                {index, line.kind, std::chrono::duration<double, std::milli>(Clock::now() - begun).count()});
            if (line.misbehave)
                gemini.behave();
            ++sent_by_kind[line.kind];
            if (show)
                std::printf("> %s\n%s\n", line.text.c_str(), reply.c_str());
            if (reply.empty())
                ++errors_by_kind[line.kind];
            // Timings keep the index from before this increment, starting at 0, while the memory
            // sample is taken after the 1,000th line.
            if (++index % 1000 == 0) {
                const auto [rss, anon] = front_end->memory();
                rss_by_thousand.push_back(rss);
                std::printf("%8d %10ld %10ld %8.0f\n", index, rss, anon,
                            std::chrono::duration<double>(Clock::now() - started).count());
                std::fflush(stdout);
            }
        }
    }
    // The store is read only after the program has ended, so no row is still being written.
    const int status = front_end->finish();

    std::printf("\nexit status %d; %d lines sent, %d of them questions met a failing cloud\n", status, total, faults);
    // The first sample is the baseline, so start-up growth is left out, and at least two are
    // needed. Samples of 40,000, 41,200 and 40,900 kB give 1,200; the result is negative if memory
    // only fell.
    if (rss_by_thousand.size() > 1)
        std::printf("memory after the first 1,000 lines grew by %ld kB at the most\n",
                    *std::max_element(rss_by_thousand.begin() + 1, rss_by_thousand.end()) - rss_by_thousand.front());
    // Matches the form query_text gives, with "assistant" before "user" because the query sorts by
    // role.
    const std::string expected = "assistant " + std::to_string(total) + ", user " + std::to_string(total);
    const std::string stored = query_text(db, "SELECT role, count(*) FROM messages GROUP BY role ORDER BY role");
    std::printf("store: messages by role: %s (%s)\n", stored.c_str(),
                stored == expected ? "every line and reply kept" : ("expected " + expected).c_str());
    std::printf("store: audit rows: %s; integrity_check: %s\n",
                query_text(db, "SELECT count(*) FROM audit_log").c_str(),
                query_text(db, "PRAGMA integrity_check").c_str());

    // For 10,000 lines this compares indexes 0 to 999 with 9,000 to 9,999. Below 2,000 lines the
    // ranges overlap: 1,500 gives 0 to 999 and 500 to 1,499.
    const int edge = std::min(1000, total);
    std::printf("\n%-11s %6s %7s | %10s %10s | %10s %10s\n", "kind", "sent", "no-text", "first p50", "first p99",
                "last p50", "last p99");
    for (const auto &[kind, sent] : sent_by_kind) {
        std::vector<double> first, last;
        for (const auto &t : timings) {
            if (t.kind != kind)
                continue;
            if (t.index < edge)
                first.push_back(t.ms);
            if (t.index >= total - edge)
                last.push_back(t.ms);
        }
        // Indexing errors_by_kind adds a 0 for a kind that never came back empty.
        std::printf("%-11s %6d %7d | %8.1fms %8.1fms | %8.1fms %8.1fms\n", kind.c_str(), sent, errors_by_kind[kind],
                    percentile(first, 0.5), percentile(first, 0.99), percentile(last, 0.5), percentile(last, 0.99));
    }
    // Only the program's exit status decides the result; the store figures and times are printed
    // for the reader to judge.
    return status == 0 ? 0 : 1;
}
