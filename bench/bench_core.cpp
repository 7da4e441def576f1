// The cost of handling a social line, next to the two store inserts that it must make,
// and of the text layer's fold + one regex search on a typical line.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "orva/core/engine.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace {

// The process id in the name keeps two runs at the same time in separate folders. The static
// initialiser runs once, so later calls return the same path without touching the disk.
std::filesystem::path bench_root() {
    static const auto root = [] {
        auto dir = std::filesystem::temp_directory_path() / ("orva-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "config");
        return dir;
    }();
    return root;
}

// One engine serves the whole run, so the benchmarks that write to its store add to the same
// history. The one folder is passed for both constructor arguments.
orva::ORVACore &engine() {
    static orva::ORVACore core(bench_root(), bench_root());
    return core;
}

void BM_handle_social_line(benchmark::State &state) {
    // The index wraps after the fifth line, so the result is an average over the list. The divisor
    // must change with the number of lines.
    static const char *LINES[] = {"hai orva", "terima kasih", "apa khabar", "Assalamualaikum", "bantuan"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine().handle(LINES[i++ % 5]));
}
BENCHMARK(BM_handle_social_line)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Comparable with BM_handle_social_line: the difference between the two figures approximates what
// handling adds to the inserts.
void BM_two_add_message_calls(benchmark::State &state) {
    auto &db = engine().store();
    for (auto _ : state) {
        db.add_message("user", "terima kasih");
        db.add_message("assistant", "Sama-sama. Jika ada apa-apa lagi, terus beritahu saya.");
    }
}
BENCHMARK(BM_two_add_message_calls)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Uses the same five lines as BM_handle_social_line but calls only static functions, so neither
// the engine nor its store takes part. The fold is timed too, and the second lookup runs only when
// the first finds no reply.
void BM_social_decision_only(benchmark::State &state) {
    static const char *LINES[] = {"hai orva", "terima kasih", "apa khabar", "Assalamualaikum", "bantuan"};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto folded = orva::text::fold(LINES[i++ % 5]);
        auto reply = orva::ORVACore::_greeting_reply(folded);
        if (!reply)
            reply = orva::ORVACore::_conversation_reply(folded);
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_social_decision_only);

// Compiled once and then shared. The word boundaries matter: without them the "ram" inside
// "program" would count as a match.
const orva::text::Regex &status_row() {
    static const orva::text::Regex row(R"(\b(status|penggunaan)\b.*\b(ram|cpu|storan|sistem|komputer|pc)\b)");
    return row;
}

// Each pass turns length n into 2n + 1, because the seed is appended to itself after a space: 36
// becomes 73, 147, then 295, and the cut brings it to 200. The cut may fall inside a word.
std::string line_of_200(std::string seed) {
    while (orva::text::length(seed) < 200)
        seed += " " + seed;
    return std::string(orva::text::prefix(seed, 200));
}

// A typical long question that no command row takes.
void BM_fold_and_search_200_chars(benchmark::State &state) {
    const auto line = line_of_200("Boleh Terangkan Sejarah Penubuhan Kesultanan Melayu Melaka Dan Bagaimana "
                                  "Pelabuhannya Menjadi Pusat Perdagangan Rempah Yang Penting Di Asia Tenggara "
                                  "Pada Abad Kelima Belas Sebelum Kedatangan Portugis");
    for (auto _ : state) {
        const auto folded = orva::text::fold(line);
        benchmark::DoNotOptimize(status_row().search(folded));
    }
}
BENCHMARK(BM_fold_and_search_200_chars);

// The row's first word occurs early and the second never: the regex backtracks over the rest.
void BM_fold_and_search_200_chars_backtracking(benchmark::State &state) {
    // The seed is 148 long, so the doubled line holds "Penggunaan" twice, and the search makes its
    // long failing attempt from both places.
    const auto line = line_of_200("Tolong Semak Penggunaan Memori Dan Pemproses Pada Mesin Saya Kerana Ia Terasa "
                                  "Perlahan Sejak Pagi Tadi Dan Beritahu Saya Apa Yang Menggunakan Sumber");
    for (auto _ : state) {
        const auto folded = orva::text::fold(line);
        benchmark::DoNotOptimize(status_row().search(folded));
    }
}
BENCHMARK(BM_fold_and_search_200_chars_backtracking);

void BM_fold_and_search_200_chars_non_ascii(benchmark::State &state) {
    // Neither word group of the status row occurs here, so the search fails as it does on the
    // typical line, while the fold meets accented capitals and letters outside ASCII.
    const auto line = line_of_200("Grüße Ñandú İstanbul Ça Va Śląsk Ærø");
    for (auto _ : state) {
        const auto folded = orva::text::fold(line);
        benchmark::DoNotOptimize(status_row().search(folded));
    }
}
BENCHMARK(BM_fold_and_search_200_chars_non_ascii);

} // namespace
