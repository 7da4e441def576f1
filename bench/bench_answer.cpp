// The answer cascade's own cost per question on its longest common path: the store read, the
// translation there and back, the encyclopedia search and introduction, and one local chat, all
// against loopback stand-ins. The CPU column is this thread's time, which excludes the waits on
// the stand-ins (they run on threads of their own).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "orva/core/engine.hpp"
#include "tests/support/ollama_fake.hpp"
#include "tests/support/rss_fake.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/translate_fake.hpp"
#include "tests/support/wikipedia_fake.hpp"

namespace {

void cascade_local_english_encyclopedia(benchmark::State &state) {
    orva::test::TempDir dir{"orva-bench-answer"};
    orva::test::OllamaFake ollama;
    orva::test::WikipediaFake en{"en"}, ms{"ms"};
    orva::test::RssFake web;
    orva::test::TranslateFake translate;
    ollama.chat_reply("Parameswara founded Malacca.");
    translate.segments({"Who founded Malacca?"});
    en.articles({{"Parameswara (king)", "founder", 501, "Parameswara founded Malacca around 1400."}});
    orva::test::write_file(dir / "data" / "config" / "settings.json",
                           nlohmann::json{{"ollama_url", ollama.origin()}}.dump());
    std::filesystem::create_directories(dir / "project");
    orva::ServiceAddresses addresses;
    addresses.knowledge = {en.origin(), ms.origin(), web.origin(), translate.origin()};
    addresses.gemini_endpoint = "http://127.0.0.1:9/v1beta/interactions";
    orva::ORVACore core(dir / "project", dir / "data", addresses);
    for (auto _ : state) {
        // Every question is a new one: no cached translation or lookup helps.
        core.knowledge()._cache.clear();
        core.knowledge()._translation_cache.clear();
        benchmark::DoNotOptimize(core._answer_question("siapakah pengasas Melaka?"));
    }
}
BENCHMARK(cascade_local_english_encyclopedia)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

} // namespace
