// Characters per second of icrProcessFieldBmp with the shipped character sets,
// one cell per call, over the committed sample cells of each set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bitmap.h"
#include "cell.h"
#include "icrengine/icr.h"

using namespace icrtrain;

namespace {

// Loads the shipped sets, reads every labelled cell of one sample folder and times one
// icrProcessFieldBmp call per iteration. mode is passed to the engine unchanged.
void ReadCells(benchmark::State& state, const char* folder, int mode)
{
    const std::filesystem::path root(ORDAVO_SOURCE_DIR);
    // Loading must succeed before any cell is read. Any result other than 1 skips the benchmark
    // with the engine's last error.
    if (icrLoadCharSets((root / "data" / "charSets").c_str()) != 1) {
        state.SkipWithError(icrGetLastError());
        return;
    }
    std::vector<LabelledImage> images;
    std::string error;
    if (!ReadLabelledFolder(root / "tools" / "icrtrain" / "tests" / "data" / "shipped" / folder, images, error) ||
        images.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Cells are built and cleaned before the timed loop, so only recognition and the freeing of
    // its two result buffers are measured.
    std::vector<GlobalHandle> cells;
    for (const auto& li : images)
        cells.push_back(MakeCellDib(li.image, 300));
    std::size_t next = 0;
    for (auto _ : state) {
        char* labels = nullptr;
        char* confidences = nullptr;
        int count = 0;
        icrProcessFieldBmp(cells[next].get(), 0, mode, &labels, &confidences, &count);
        benchmark::DoNotOptimize(count);
        std::free(labels);
        std::free(confidences);
        // Cycles through the cells; the empty check above keeps the modulus from being zero.
        next = (next + 1) % cells.size();
    }
    // One item per call, so the reported item rate is characters per second.
    state.SetItemsProcessed(state.iterations());
}

void Digits(benchmark::State& s) { ReadCells(s, "digit", 0x002); }
void FormIdDigits(benchmark::State& s) { ReadCells(s, "formid", 0x002); }
void Upper(benchmark::State& s) { ReadCells(s, "upper", 0x020); }
void Lower(benchmark::State& s) { ReadCells(s, "lower", 0x008); }
void Mixed(benchmark::State& s) { ReadCells(s, "lower", 0x040); }
BENCHMARK(Digits);
BENCHMARK(FormIdDigits);
BENCHMARK(Upper);
BENCHMARK(Lower);
BENCHMARK(Mixed);

} // namespace
