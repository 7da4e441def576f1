// clean_for_speech on a full-length reply (target under 100 us) and on 1 MB of text (linear:
// under 100 ms), both for ordinary replies and for text built to make naive patterns backtrack.
#include <benchmark/benchmark.h>

#include <string>

#include "orva/speech/clean_for_speech.hpp"
#include "orva/text/utf8.hpp"

namespace {

// One paragraph of the kind the models and the fixed facts write: markup, a list, a link,
// code, the gold symbol and several lines.
const std::string PARAGRAPH =
    "**Ringkasan:** Harga XAUUSD hari ini bergerak dalam julat sempit. Menurut [laporan pasaran](bab-2), "
    "pelabur menunggu data inflasi Amerika Syarikat.\n\n"
    "1. Semak carta harian dahulu.\n"
    "2) Bandingkan dengan purata 50 hari; gunakan `SMA(50)` jika perlu.\n"
    "- Jangan lupa risiko leveraj \u2014 kerugian boleh melebihi deposit.\n"
    "\u2022 Nota: _bukan_ nasihat pelaburan. Lihat https://contoh.my/emas?ref=orva untuk butiran.\n\n";

// Whole copies of unit are added until at least chars characters are there, then the surplus is
// cut. With the six-character "[a](b " and 262,144 characters, 43,691 passes give 262,146, and
// prefix drops the last two. unit must not be empty, or have would never grow and the loop would
// not end.
std::string reply_of(std::size_t chars, const std::string &unit) {
    const std::size_t unit_chars = orva::text::length(unit);
    std::string text;
    for (std::size_t have = 0; have < chars; have += unit_chars)
        text += unit;
    // The string is built before the local text goes away, so the caller owns its bytes.
    return std::string(orva::text::prefix(text, chars));
}

// Added after the cut in reply_of, so the footer is whole and the input is longer than the 2,200
// characters asked for.
std::string with_footer(std::string text) {
    return text + "\n\nSumber: Pejabat Perdana Menteri Malaysia\nhttps://www.pmo.gov.my/";
}

void BM_reply_2200_characters(benchmark::State &state) {
    const auto reply = with_footer(reply_of(2200, PARAGRAPH));
    for (auto _ : state)
        benchmark::DoNotOptimize(orva::clean_for_speech(reply));
    // size() counts bytes, so the rate is bytes of input a second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_reply_2200_characters)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Sizes 256 KB and 1 MB side by side show that the cost grows linearly.
void run_megabyte(benchmark::State &state, const std::string &unit) {
    // Built before the loop, so its cost stays out of the timing.
    const auto text = reply_of(static_cast<std::size_t>(state.range(0)), unit);
    for (auto _ : state)
        benchmark::DoNotOptimize(orva::clean_for_speech(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_replies(benchmark::State &state) {
    run_megabyte(state, PARAGRAPH);
}
// No bracket is ever closed: at 1 MB a search for "]" from each of the 524,288 openings would run
// to the end of the text.
void BM_unclosed_brackets(benchmark::State &state) {
    run_megabyte(state, "[a");
}
// The label is complete here, but the address after "(" has no end.
void BM_link_without_close(benchmark::State &state) {
    run_megabyte(state, "[a](b ");
}
// One unbroken run of whitespace, in which a search for a line feed finds nothing.
void BM_whitespace_without_line_feed(benchmark::State &state) {
    run_megabyte(state, " \r");
}
void BM_line_feeds(benchmark::State &state) {
    run_megabyte(state, "\n");
}
void BM_lone_backticks(benchmark::State &state) {
    run_megabyte(state, "`a");
}
// Close to what with_footer adds, but the blank line holds a space and no colon follows "Sumber".
void BM_footer_lookalikes(benchmark::State &state) {
    run_megabyte(state, "\n \nSumber ");
}

// The second size is four times the first, so linear cost shows as about four times the time.
#define ORVA_MEGABYTE_BENCH(name)                                                                                      \
    BENCHMARK(name)                                                                                                    \
        ->Arg(256 << 10)                                                                                               \
        ->Arg(1 << 20)                                                                                                 \
        ->Unit(benchmark::kMillisecond)                                                                                \
        ->Repetitions(5)                                                                                               \
        ->ReportAggregatesOnly(true)

ORVA_MEGABYTE_BENCH(BM_replies);
ORVA_MEGABYTE_BENCH(BM_unclosed_brackets);
ORVA_MEGABYTE_BENCH(BM_link_without_close);
ORVA_MEGABYTE_BENCH(BM_whitespace_without_line_feed);
ORVA_MEGABYTE_BENCH(BM_line_feeds);
ORVA_MEGABYTE_BENCH(BM_lone_backticks);
ORVA_MEGABYTE_BENCH(BM_footer_lookalikes);

} // namespace
