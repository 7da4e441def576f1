// orva-cli: the terminal front end over the same engine as the window.
// Interactive (prompt, line editing, history) when standard input is a terminal and --json is not
// given; with --json, one line in, one JSON object out. At a terminal an answer is written as it
// arrives, and Ctrl-C stops the line that runs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cli/line_reader.hpp"
#include "app/cli/reply_screen.hpp"
#include "app/cli/spoken_reply.hpp"
#include "orva/core/assistant.hpp"
#include "orva/core/error_text.hpp"
#include "orva/platform/console.hpp"
#include "orva/platform/environment.hpp"
#include "orva/setup/command_line.hpp"
#include "orva/setup/program.hpp"
#include "orva/setup/speech_output.hpp"
#include "orva/text/ascii.hpp"
#include "orva/text/utf8.hpp"
#include "orva/version.hpp"

namespace {

namespace text = orva::text;

struct Options {
    bool json = false;
    bool speak = false;
    bool status = false;
    bool events = false;
    orva::ProgramOptions program;
};

// The options in the order the help lists them; the folders and --version/--help are shared
// with the window.
orva::CommandLine command_line(Options &options) {
    orva::CommandLine line{
        "orva-cli",
        "[--json [--events]] [--speak] [--status] [--project-root FOLDER] [--data-root FOLDER]",
        {
            {"--json", false, "baca satu baris, tulis satu objek JSON {\"reply\": ..., \"ai\": ...} setiap baris",
             [&options](const std::string &) { options.json = true; }},
            {"--speak", false, "tuturkan setiap jawapan (suara neural, atau suara luar talian)",
             [&options](const std::string &) { options.speak = true; }},
            {"--events", false, "dengan --json: tulis kemajuan setiap baris ({\"event\": ...}) sebelum jawapannya",
             [&options](const std::string &) { options.events = true; }},
            {"--status", false, "papar AI yang sedang berkhidmat (google, ollama, ...) dan keluar",
             [&options](const std::string &) { options.status = true; }},
        }};
    for (auto &option : orva::folder_options(options.program))
        line.options.push_back(std::move(option));
    return line;
}

constexpr const char *NOT_UTF8 = "Baris ini bukan teks UTF-8 yang sah; tiada tindakan diambil.";

// Typed alone at the prompt, these end an interactive session.
bool is_exit_word(std::string_view line) {
    const auto word = text::ascii_lower(text::trim(line));
    return word == "keluar" || word == "exit" || word == "quit";
}

// Typed alone at the prompt, these silence the voice; they are not lines for the engine.
bool is_stop_word(std::string_view line) {
    const auto word = text::ascii_lower(text::trim(line));
    return word == "berhenti" || word == "stop";
}

constexpr const char *WAITING_FOR_VOICE = "Menunggu suara selesai\u2026 Ctrl-C untuk henti.";
// "keluar" waits for the voice for as long as a long reply takes to say, Ctrl-C ending it sooner;
// piped lines never hang on a voice for long.
constexpr std::chrono::minutes INTERACTIVE_VOICE_WAIT{10};
constexpr std::chrono::seconds PIPED_VOICE_WAIT{30};

std::string json_text(const nlohmann::ordered_json &object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What a line gave: a reply, with its kind, or a failure that says what failed.
struct Outcome {
    const char *field;
    std::string text;
    std::optional<orva::ReplyKind> kind = std::nullopt;
};

// One JSON object; the provider goes last, as the window's badge would show it after the line.
std::string json_line(const std::optional<Outcome> &outcome, const std::string &ai) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    if (outcome) {
        object[outcome->field] = outcome->text;
        if (outcome->kind)
            object["kind"] = orva::reply_kind_key(*outcome->kind);
    }
    object["ai"] = ai;
    return json_text(object);
}

// A line's progress as its own object, before the reply's.
std::string json_event(const orva::EngineEvent &event) {
    nlohmann::ordered_json object{{"event", orva::event_key(event.kind)}};
    if (event.kind == orva::EngineEvent::Kind::asking)
        object["source"] = orva::source_key(event.source);
    if (event.kind == orva::EngineEvent::Kind::partial)
        object["text"] = event.text;
    return json_text(object);
}

} // namespace

int main(int argc, char **argv) {
    orva::platform::use_utf8_console();
    Options options;
    const auto line = command_line(options);
    if (const auto ended =
            orva::read_command_line(line, orva::platform::program_arguments(argc, argv), std::cout, std::cerr))
        return *ended;

    orva::Program program;
    std::shared_ptr<orva::Assistant> core;
    try {
        program = orva::load_program(options.program);
        core = orva::start_engine(program);
    } catch (...) {
        std::cerr << "orva-cli: ORVA tidak dapat dimulakan: " << orva::error_text(std::current_exception()) << "\n";
        return 1;
    }

    // Only a look at what serves: nothing is warmed, started or asked.
    if (options.status) {
        const auto ai = core->ai_provider();
        std::cout << (options.json ? json_line(std::nullopt, ai) : ai) << std::endl;
        return 0;
    }

    // Without --speak there is no speech service at all: no prefetch, no connection, no sound.
    std::shared_ptr<orva::SpeechOutput> speech;
    if (options.speak) {
        // Ended by a signal, orva-cli leaves no voice or player running behind it.
        orva::platform::end_children_when_stopped();
        speech = orva::start_speech(program);
    }

    const bool interactive = !options.json && isatty(STDIN_FILENO);
    std::unique_ptr<orva::cli::LineReader> reader;
    if (interactive) {
        std::cout << "ORVA " << orva::VERSION
                  << " \u2014 taip arahan atau soalan; \u2018keluar\u2019 atau Ctrl+D untuk keluar.\n"
                  << std::flush;
        // Ctrl-C at the prompt also silences the reply being spoken.
        reader = orva::cli::terminal_reader(program.roots.data / "cli_history", "> ", [&speech] {
            if (speech)
                speech->stop();
        });
    } else {
        reader = orva::cli::stream_reader(std::cin);
    }

    // At a terminal the answer is written as it arrives; a pipe gets the final reply alone.
    const auto screen_mode = !options.json && isatty(STDOUT_FILENO) ? orva::cli::ReplyScreen::Mode::streamed
                                                                    : orva::cli::ReplyScreen::Mode::final_only;
    // The line being answered, for the engine's events (they come on this thread, within handle).
    struct Line {
        orva::cli::ReplyScreen screen;
        orva::cli::SpokenReply voice;
    };
    Line *running = nullptr;
    core->subscribe([&](const orva::EngineEvent &event) {
        if (options.json && options.events)
            std::cout << json_event(event) << std::endl;
        if (event.kind == orva::EngineEvent::Kind::partial && running) {
            running->screen.piece(event.text);
            running->voice.piece(event.text);
        }
    });

    // Each line gets one answer: a reply, or a failure that says what failed.
    auto answer = [&](const Outcome &outcome, orva::cli::ReplyScreen &screen) {
        if (options.json)
            std::cout << json_line(outcome, core->ai_provider()) << std::endl;
        else
            screen.finish(outcome.text);
    };
    bool ended_by_word = false;
    while (auto input = reader->read_line()) {
        Line line{{std::cout, screen_mode}, orva::cli::SpokenReply(speech)};
        // A line that is not UTF-8 is not guessed at: nothing is stored, run or remembered.
        if (!input->valid_utf8) {
            answer({"error", NOT_UTF8}, line.screen);
            continue;
        }
        if (interactive && is_exit_word(input->text)) {
            ended_by_word = true;
            break;
        }
        if (interactive && is_stop_word(input->text)) {
            if (speech)
                speech->stop();
            continue;
        }
        if (interactive && !text::trim(input->text).empty())
            reader->remember(input->text);
        orva::Reply reply;
        {
            // Ctrl-C now stops this line: the engine returns what it had, marked as stopped.
            const auto watch = reader->watch_interrupts([&core, &line] {
                core->stop();
                line.voice.stop();
            });
            running = &line;
            line.screen.begin();
            try {
                reply = core->handle(input->text);
            } catch (...) {
                running = nullptr;
                answer({"error", orva::CONTROLLED_ERROR_PREFIX + orva::error_text(std::current_exception())},
                       line.screen);
                continue;
            }
            running = nullptr;
        }
        line.voice.finish(reply.text);
        answer({"reply", std::move(reply.text), reply.kind}, line.screen);
    }
    // Ctrl-D leaves the cursor after the prompt; the shell's own prompt belongs on a line of its own.
    if (interactive && !ended_by_word)
        std::cout << "\n" << std::flush;
    if (speech) {
        // "keluar" lets the last reply be heard, saying so, and Ctrl-C ends the wait with the
        // voice. Piped lines wait too, but never long; Ctrl-C there ends the program (see
        // end_children_when_stopped). Ctrl-D at a terminal ends the voice with the session.
        if (interactive && ended_by_word && !speech->wait_idle(std::chrono::milliseconds(0))) {
            std::cout << WAITING_FOR_VOICE << "\n" << std::flush;
            const auto watch = reader->watch_interrupts([&speech] { speech->stop(); });
            speech->wait_idle(INTERACTIVE_VOICE_WAIT);
        } else if (!interactive) {
            speech->wait_idle(PIPED_VOICE_WAIT);
        }
    }
    reader.reset();
    if (speech)
        speech->close();
    return 0;
}
