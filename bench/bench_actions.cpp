// The facade's hot calls: the window asks for the system status every 12 s on its own thread,
// and every open command resolves its target.
#include <benchmark/benchmark.h>

#include "orva/actions/windows_actions.hpp"

namespace {

void BM_system_status(benchmark::State &state) {
    orva::WindowsActions actions;
    for (auto _ : state)
        benchmark::DoNotOptimize(actions.system_status());
}
BENCHMARK(BM_system_status)->Unit(benchmark::kMicrosecond);

void BM_resolve_web_target(benchmark::State &state) {
    static const char *TARGETS[] = {
        "YouTube",  "github.",      "https://contoh.com/a?b=c",      "www.kedai-buku.my/promo",
        "nota.txt", "kucing comel", "resepi nasi lemak paling sedap"};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(orva::WindowsActions::resolve_web_target(TARGETS[i++ % 7]));
}
BENCHMARK(BM_resolve_web_target);

} // namespace
