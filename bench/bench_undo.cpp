// The undo round trip over many seeds: 30 random file actions in a sandbox, then "urungkan" +
// "sahkan" until nothing is left, and the tree compared with the one it started from. Each
// iteration is one seed; ORVA_UNDO_SEEDS sets how many (default 200), ORVA_UNDO_FIRST_SEED the
// first. The counters say how many seeds ran and how many failed; the first failure is printed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

#include "orva/core/engine.hpp"
#include "tests/integration/undo/undo_sequence.hpp"
#include "tests/support/sandbox.hpp"

namespace {

unsigned from_env(const char *name, unsigned fallback) {
    const char *value = std::getenv(name);
    return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

void BM_UndoRoundTrip(benchmark::State &state) {
    unsigned seed = from_env("ORVA_UNDO_FIRST_SEED", 1);
    double seeds = 0, failures = 0;
    for (auto _ : state) {
        orva::test::Sandbox box;
        std::filesystem::create_directories(box.root() / "project" / "config");
        orva::ORVACore core(box.root() / "project", box.root() / "data");
        const auto failure = orva::test::UndoSequence(core, box, seed).run(30);
        if (!failure.empty()) {
            if (failures == 0)
                std::cerr << "seed " << seed << ": " << failure << '\n';
            ++failures;
        }
        ++seeds;
        ++seed;
    }
    state.counters["seeds"] = seeds;
    state.counters["failures"] = failures;
}
BENCHMARK(BM_UndoRoundTrip)->Iterations(from_env("ORVA_UNDO_SEEDS", 200))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
