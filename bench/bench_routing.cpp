// The routing decision alone: rows 1-28 tried in order on the folded and the typed text of a
// command, nothing run. Each command is timed on its own; the summary benchmark reports the
// median and the 90th percentile over the set, which is what the target is stated in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "orva/core/routing/route_table.hpp"
#include "orva/text/utf8.hpp"

namespace {

// Greetings, social lines, every action row, and long questions that no row takes.
const std::vector<std::string> COMMANDS{
    // rows 1-3
    "hai orva",
    "Assalamualaikum",
    "helo",
    "apa khabar",
    "terima kasih",
    "apa ni",
    "bantuan",
    "apa fungsi jantung",
    // rows 4-11
    "status akses admin",
    "PowerShell: Get-Process",
    "cmd: dir",
    "buka YouTube di Chrome",
    "main lagu Bunga",
    "cari lagu Siti Nurhaliza di YouTube",
    "buka notepad",
    "buka github.com",
    "buka C:\\Data\\nota.txt",
    "tutup chrome",
    "tutup komputer",
    // rows 12-21
    "status sistem",
    "penggunaan RAM sekarang",
    "ambil screenshot",
    "cari di web cuaca Kuala Lumpur",
    "cari fail laporan kewangan",
    "buat folder Projek Baru",
    "buat fail nota.txt",
    "salin fail laporan.docx ke Documents",
    "pindah fail gambar.png ke Pictures",
    "tukar nama fail lama.txt kepada baru.txt",
    "padam fail sementara.txt",
    // rows 22-28
    "batal shutdown",
    "shutdown dalam 10 minit",
    "restart komputer",
    "kunci komputer",
    "mute",
    "naikkan volume",
    "turunkan bunyi sikit",
    // questions and lines that no row takes
    "siapa perdana menteri Malaysia yang keempat",
    "berapa 12 tambah 30",
    "apakah punca utama perubahan iklim di Asia Tenggara dan bagaimana kita boleh mengurangkannya",
    "terangkan sejarah kesultanan Melaka secara ringkas untuk pelajar sekolah menengah",
    "bagaimana cara membuat kek coklat yang lembap tanpa menggunakan telur",
    "what is the capital of Australia",
    "kenapa langit berwarna biru pada waktu siang",
    "boleh tak awak cadangkan buku yang bagus untuk belajar pengaturcaraan C++ moden",
    "pasang zoom",
    "saya rasa penat hari ini selepas bekerja lebih masa di pejabat",
    "harga emas hari ini",
    "bila cuti sekolah akan bermula tahun hadapan",
    "Tolong ringkaskan perbezaan antara tenaga boleh baharu dan tenaga fosil dari segi kos, kesan alam "
    "sekitar dan kebolehpercayaan bekalan",
    "roti dan mentega",
    "cuaca esok",
};

struct Command {
    std::string folded, typed;
};
const std::vector<Command> &commands() {
    static const auto list = [] {
        std::vector<Command> out;
        for (const auto &c : COMMANDS)
            out.push_back({orva::text::fold(c), c});
        return out;
    }();
    return list;
}

void BM_route_decision(benchmark::State &state) {
    const auto &c = commands()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(c.typed.substr(0, 40));
    for (auto _ : state)
        benchmark::DoNotOptimize(orva::decide_route(c.folded, c.typed));
}
BENCHMARK(BM_route_decision)->DenseRange(0, static_cast<int>(COMMANDS.size()) - 1);

// Per command: the mean of many back-to-back decisions; then the median and 90th percentile
// of those means across the set.
void BM_route_decision_distribution(benchmark::State &state) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> per_command;
    for (auto _ : state) {
        per_command.clear();
        for (const auto &c : commands()) {
            constexpr int REPS = 2000;
            const auto start = Clock::now();
            for (int i = 0; i < REPS; ++i)
                benchmark::DoNotOptimize(orva::decide_route(c.folded, c.typed));
            per_command.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / REPS);
        }
    }
    std::sort(per_command.begin(), per_command.end());
    const auto at = [&](double q) { return per_command[static_cast<std::size_t>(q * (per_command.size() - 1))]; };
    state.counters["commands"] = static_cast<double>(per_command.size());
    state.counters["median_ns"] = at(0.5);
    state.counters["p90_ns"] = at(0.9);
    state.counters["max_ns"] = per_command.back();
}
BENCHMARK(BM_route_decision_distribution)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
