// The arithmetic solver on typical questions, and on the costliest 80-character expressions we
// know of: power towers, exact powers just under the working bound, long exact products,
// divisions of large integers and deep nesting. Targets: typical under 50 us, worst under 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "orva/core/answering/arithmetic.hpp"

namespace {

constexpr std::array TYPICAL{"berapa 12 tambah 30?",
                             "berapa 7 darab 6",
                             "10 dibahagi dengan 4 tambah 1",
                             "2^10",
                             "1/3",
                             "0.1 + 0.2",
                             "1,000 + 1",
                             "berapa (15 + 5) * 3 - 12 / 4 ?",
                             "apa itu XAU/USD?",
                             "siapa perdana menteri ke-4?"};

// Characters that the solver counts: "^" becomes "**".
std::size_t filtered_size(const std::string &expression) {
    return expression.size() + static_cast<std::size_t>(std::count(expression.begin(), expression.end(), '^'));
}

// Repeats `unit`, joined by `glue`, while the filtered expression stays within 80 characters.
std::string fill(const std::string &unit, const std::string &glue) {
    std::string out = unit;
    while (filtered_size(out + glue + unit) <= 80)
        out += glue + unit;
    return out;
}

const std::vector<std::pair<std::string, std::string>> &worst() {
    static const std::vector<std::pair<std::string, std::string>> cases{
        {"tower 9^9^9...", fill("9", "^")},
        {"tower 2^2^2...", fill("2", "^")},
        {"exact powers under the bound", fill("7^354-7^354", "+")},
        {"powers past the bound", fill("7^356", "+")},
        {"long exact products", fill("9999999999", "*")},
        {"big integer quotients", fill("99999999999999999999", "/")},
        {"float power chain", fill("1.0000001", "^")},
        {"deep nesting", std::string(38, '(') + "1+1" + std::string(38, ')')},
        {"unary signs", std::string(76, '-') + "1+1"},
        {"mixed", "(123456789^30-987654321^29)/(3.14159^271)/(2^990-2^989)*7^0.5+9999*99"},
    };
    return cases;
}

void BM_typical_question(benchmark::State &state) {
    const char *question = TYPICAL[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(question);
    for (auto _ : state)
        benchmark::DoNotOptimize(orva::solve_arithmetic(question));
}
BENCHMARK(BM_typical_question)
    ->DenseRange(0, TYPICAL.size() - 1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_worst_80_characters(benchmark::State &state) {
    const auto &[label, expression] = worst()[static_cast<std::size_t>(state.range(0))];
    const std::string question = "berapa " + expression;
    state.SetLabel(label + " (" + std::to_string(filtered_size(expression)) + " chars, " +
                   (orva::solve_arithmetic(question) ? "answered" : "refused") + ")");
    for (auto _ : state)
        benchmark::DoNotOptimize(orva::solve_arithmetic(question));
}
BENCHMARK(BM_worst_80_characters)
    ->DenseRange(0, 9)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// A pasted page full of operator words: the cost grows with its length, never faster.
void BM_long_question(benchmark::State &state) {
    std::string question;
    while (question.size() < static_cast<std::size_t>(state.range(0)))
        question += "satu tambah dua darab tiga bahagi empat, ";
    question += "1+1";
    for (auto _ : state)
        benchmark::DoNotOptimize(orva::solve_arithmetic(question));
}
BENCHMARK(BM_long_question)
    ->Arg(16 << 10)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
