// The pure work of the answer sources, without the network: ranking one page of encyclopedia
// search results, choosing the best snippet of a web search feed, and building one cloud model
// request and reading its reply.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "orva/google_ai/interaction.hpp"
#include "orva/knowledge/encyclopedia.hpp"
#include "orva/knowledge/web_snippets.hpp"

namespace {

// Times choose alone: the results and the phrase are built once before the loop, so neither
// normalising the question nor building the strings is counted.
void encyclopedia_ranking(benchmark::State &state) {
    // One title is the subject of the question itself, one adds a qualifier in brackets and the
    // others name related subjects, so the ranking has near misses to separate. The snippets keep
    // their highlight spans and HTML entities.
    const std::vector<orva::encyclopedia::SearchResult> results{
        {"Photosynthesis",
         R"(<span class="searchmatch">Photosynthesis</span> is a system of biological processes by which photosynthetic organisms, such as most plants, algae, and cyanobacteria, convert light energy &amp; carbon dioxide)",
         "24544"},
        {"Photosynthesis (film)",
         R"(a 2019 drama film about <span class="searchmatch">photosynthesis</span> and the people who study it in the rainforest)",
         "61234"},
        {"Photosynthetic efficiency",
         R"(The <span class="searchmatch">photosynthetic</span> efficiency is the fraction of light energy converted into chemical energy during <span class="searchmatch">photosynthesis</span> in green plants)",
         "1995322"},
        {"C4 carbon fixation",
         R"(C4 carbon fixation or the Hatch&ndash;Slack pathway is one of three known <span class="searchmatch">photosynthetic</span> processes of carbon fixation in plants)",
         "604591"},
        {"Artificial photosynthesis",
         R"(Artificial <span class="searchmatch">photosynthesis</span> is a chemical process that biomimics the natural process of <span class="searchmatch">photosynthesis</span>)",
         "2138553"},
    };
    const auto phrase = orva::encyclopedia::answer_phrase(orva::encyclopedia::normalise("What is photosynthesis?"));
    for (auto _ : state)
        benchmark::DoNotOptimize(orva::encyclopedia::choose(results, phrase));
}
BENCHMARK(encyclopedia_ranking)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

// Builds a feed whose items differ only in their number, which goes into the title, the link and
// the price: item 7 links to emas/7 and says RM7. With zero items the channel still closes and
// holds just its own title.
std::string feed_of(int items) {
    std::string rss =
        R"(<?xml version="1.0" encoding="utf-8" ?><rss version="2.0"><channel><title>harga emas hari ini - Carian</title>)";
    for (int i = 0; i < items; ++i) {
        const auto n = std::to_string(i);
        // The bold tags in the description are escaped for XML, so one round of entity decoding
        // yields text that still has HTML tags in it. The dash in the title is a numeric entity.
        rss += "<item><title>Harga emas hari ini " + n + " &#8211; Berita</title><link>https://berita.example/emas/" +
               n + "</link><description>&lt;b&gt;Harga emas&lt;/b&gt; di Malaysia hari ini naik RM" + n +
               " segram berbanding semalam, menurut peniaga &amp; pasaran antarabangsa.</description>"
               "<pubDate>Mon, 14 Dec 2026 08:00:00 GMT</pubDate></item>";
    }
    return rss + "</channel></rss>";
}

// Each of the 50 titles contains all four words of the query, so no item stands out by its title.
// The feed is built before the loop and is not timed.
void web_snippet_choice(benchmark::State &state) {
    const auto rss = feed_of(50);
    for (auto _ : state)
        benchmark::DoNotOptimize(orva::web_snippets::best_snippet(rss, "harga emas hari ini"));
}
BENCHMARK(web_snippet_choice)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

// One iteration covers both directions: prompt, request body and serialised text on the way out,
// then parsing, reading and citations on the way back. The figure is their sum, so it does not
// tell which half has changed.
void cloud_request_and_reply(benchmark::State &state) {
    const std::vector<orva::ChatMessage> history{
        {"user", "Apakah punca perubahan iklim?"},
        {"assistant", "Punca utama ialah pelepasan gas rumah hijau daripada pembakaran bahan api fosil."},
        {"user", "terangkan lagi"}};
    // The two text parts carry four citations of three addresses, because one address is cited in
    // both. The thought step comes first, so the input also holds a step that is not model output.
    const std::string response = R"({"id":"i-1","status":"completed","steps":[
        {"type":"thought","content":[{"text":"Pengguna mahu penjelasan lanjut."}]},
        {"type":"model_output","content":[
          {"type":"text","text":"Gas rumah hijau seperti karbon dioksida memerangkap haba di atmosfera.","annotations":[
            {"type":"url_citation","url":"https://www.ipcc.ch/report/ar6/","title":"IPCC AR6"},
            {"type":"url_citation","url":"https://www.met.gov.my/","title":"MetMalaysia"}]},
          {"type":"text","text":"Penebangan hutan mengurangkan penyerapan karbon.","annotations":[
            {"type":"url_citation","url":"https://www.ipcc.ch/report/ar6/","title":"IPCC AR6"},
            {"type":"url_citation","url":"https://www.nasa.gov/climate","title":"NASA"}]}]}]})";
    for (auto _ : state) {
        const auto body = orva::google_ai::serialise(orva::google_ai::request_body(
            "gemini-3.6-flash", orva::google_ai::answer_prompt("Bagaimana ia berlaku?", history), true));
        // Nothing else reads body, so without this call the compiler could drop work whose result
        // is unused.
        benchmark::DoNotOptimize(body);
        const auto reply = orva::google_ai::read_reply(nlohmann::ordered_json::parse(response));
        benchmark::DoNotOptimize(orva::google_ai::with_citations(reply));
    }
}
BENCHMARK(cloud_request_and_reply)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly();

} // namespace
