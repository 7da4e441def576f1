// File search against `find -iname` on the same 200,000-entry tree, the deletion summary of a
// folder with 1,000,000 entries, and resolving a relative name.
//
// The trees are made once per run under the temporary folder and removed at exit. HOME points
// at the search tree, because the search walks the home folder on Linux.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "orva/actions/windows_actions.hpp"
#include "orva/platform/process.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int TOP = 20, MIDDLE = 20, LEAVES = 500; // 200,000 files in 420 folders
constexpr int MATCHES = 25;                        // "laporan" spread evenly through the tree

// Owns the temporary folder of the run. Building it also changes HOME and the working directory
// for the whole process, so it has to exist before code that depends on either.
struct Trees {
    // Must stay the first member: the two paths below are initialised from it, in order of
    // declaration.
    fs::path root = fs::temp_directory_path() / ("orva-bench-files-" + std::to_string(::getpid()));
    fs::path search = root / "home";
    fs::path big = root / "besar";

    Trees() {
        fs::create_directories(search);
        ::setenv("HOME", search.c_str(), 1);
        fs::current_path(search);
    }
    ~Trees() {
        // A destructor must not throw, so both calls report failure through the error code, which
        // is ignored. The process leaves the search tree first, so that its working directory is
        // not inside the folder being removed.
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(root, ec);
    }

    void make_search_tree() const {
        int n = 0;
        // 200,000 / 25 gives 8,000, so the matches are files 4,000, 12,000 and so on up to
        // 196,000. The counter n runs on across folders, which puts a match in every 16th one: the
        // first is in projek-0/bahagian-8.
        const int every = TOP * MIDDLE * LEAVES / MATCHES;
        for (int t = 0; t < TOP; ++t) {
            for (int m = 0; m < MIDDLE; ++m) {
                const auto folder = search / ("projek-" + std::to_string(t)) / ("bahagian-" + std::to_string(m));
                fs::create_directories(folder);
                for (int l = 0; l < LEAVES; ++l, ++n) {
                    // The capital L means that the lower-case search term finds these files only
                    // when case is ignored.
                    const std::string name = n % every == every / 2 ? "Laporan-" + std::to_string(n) + ".docx"
                                                                    : "dokumen-" + std::to_string(n) + ".txt";
                    ::close(::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));
                }
            }
        }
    }

    // 1,000 folders of 999 links to one file: 1,000,000 entries, cheaper to make than files.
    void make_big_folder() const {
        fs::create_directories(big);
        // The file lies beside the big folder and not in it, so it is not one of the entries
        // there. It has to exist before the links to it are made.
        const auto target = root / "sasaran";
        std::ofstream(target) << "x";
        for (int f = 0; f < 1000; ++f) {
            const auto folder = big / ("f" + std::to_string(f));
            fs::create_directory(folder);
            for (int e = 0; e < 999; ++e)
                (void)::link(target.c_str(), (folder / std::to_string(e)).c_str());
        }
    }
};

const Trees &trees() {
    static const Trees t;
    return t;
}

// Fills the tree on the first call only, so a run filtered to other benchmarks does not pay for
// it. The lambda needs its explicit return type: without it, it would return a copy of Trees,
// whose destructor removes the folders as well.
const Trees &search_tree() {
    static const Trees &t = []() -> const Trees & {
        trees().make_search_tree();
        return trees();
    }();
    return t;
}

const Trees &big_folder() {
    static const Trees &t = []() -> const Trees & {
        trees().make_big_folder();
        return trees();
    }();
    return t;
}

// Built on first use. Each benchmark that calls this asks for a tree first, so HOME and the
// working directory are already set by then.
orva::WindowsActions &actions() {
    static orva::WindowsActions a;
    return a;
}

void BM_search_files(benchmark::State &state, const char *term) {
    search_tree();
    std::size_t found = 0;
    for (auto _ : state) {
        auto result = actions().search_files(term);
        // A result without data counts as zero matches. The counter shows the last iteration, for
        // comparison with the count from find.
        found = result.data ? (*result.data)["matches"].size() : 0;
    }
    state.counters["matches"] = static_cast<double>(found);
}

// Each iteration starts a new process, so its start-up and the reading of its output are included.
// The work happens in the child, so compare wall time and not CPU time.
void BM_find_iname(benchmark::State &state, const char *term) {
    const auto &t = search_tree();
    std::size_t lines = 0;
    for (auto _ : state) {
        // The pattern has to cover the whole base name, hence an asterisk on each side. One path
        // is printed per line, so counting newlines counts matches: 25 for "laporan".
        auto r = orva::platform::run({"find", t.search.string(), "-iname", std::string("*") + term + "*"});
        lines = static_cast<std::size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
    }
    state.counters["matches"] = static_cast<double>(lines);
}

BENCHMARK_CAPTURE(BM_search_files, with_matches, "laporan")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_find_iname, with_matches, "laporan")->Unit(benchmark::kMillisecond)->Repetitions(5);
// No name in the tree contains this term, so the pair times a walk that finds nothing.
BENCHMARK_CAPTURE(BM_search_files, no_match, "tiada-padanan")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_find_iname, no_match, "tiada-padanan")->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_deletion_summary_million(benchmark::State &state) {
    const auto &t = big_folder();
    std::string summary;
    for (auto _ : state)
        summary = actions().deletion_summary(t.big);
    // The label shows the summary text itself, so the output tells what was counted along with the
    // time.
    state.SetLabel(summary);
}
BENCHMARK(BM_deletion_summary_million)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_resolve_relative_name(benchmark::State &state) {
    // Called only for its effect on HOME and the working directory. The trees contain no file with
    // the name below, so this times a name that is absent from them.
    trees();
    for (auto _ : state)
        benchmark::DoNotOptimize(actions().resolve_user_path("Laporan Tahunan.docx"));
}
BENCHMARK(BM_resolve_relative_name)->Unit(benchmark::kMicrosecond)->Repetitions(5);

} // namespace
