// Reading speed of libstavik on a 300-dpi letter page (8.5 x 11 inches)
// filled like a form (lines of printed characters and boxes): one Code 128
// symbol an inch below the top (the scan runs upwards from the bottom, so
// nearly the whole page is scanned), with direction mask 1 and 15, and the
// same page with no symbol. From a Group 4 TIFF file (decoding included) and
// from a 1-bit bitmap.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "stavik.h"
#include "testkit/symbolpage.h"

namespace kit = stavik_testkit;

namespace {

// Lines of character-like strokes and a few boxes, as a filled form has.
void FormClutter(kit::GreyPage& page)
{
    // The fixed seed draws the same clutter on every run with the same standard library, so
    // timings compare across runs.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> stroke(0, 5);
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                page.At(x, y) = 0;
    };
    // There are 28 text lines at a 95-pixel pitch from y 600. The last starts at 600 + 27 × 95 =
    // 3165 and ends at 3200. Each line has 85 cells 28 pixels apart from x 300.
    for (int line = 0; line < 28; ++line) {
        const int top = 600 + line * 95;
        for (int c = 0; c < 85; ++c) {
            const int left = 300 + c * 28;
            // One draw in six, the value 0, leaves the cell blank.
            if (stroke(rng) == 0)
                continue; // a blank between words
            // Each cell gets three strokes drawn from six shapes, and the same shape may be drawn
            // more than once.
            for (int s = 0; s < 3; ++s) {
                // Strokes are 3 pixels thick inside a 21 × 35 cell: left, right and centre bars,
                // and top, middle and bottom rules.
                switch (stroke(rng)) {
                case 0: fill(left, top, left + 3, top + 35); break;
                case 1: fill(left + 18, top, left + 21, top + 35); break;
                case 2: fill(left, top, left + 21, top + 3); break;
                case 3: fill(left, top + 16, left + 21, top + 19); break;
                case 4: fill(left, top + 32, left + 21, top + 35); break;
                default: fill(left + 9, top, left + 12, top + 35); break;
                }
            }
        }
    }
    // Six boxes of 300 × 203 pixels with 3-pixel borders are spaced 380 apart. Their top at y 2900
    // falls among the lowest text lines.
    for (int box = 0; box < 6; ++box) {
        const int left = 300 + box * 380, top = 3200 - 300;
        fill(left, top, left + 300, top + 3);
        fill(left, top + 200, left + 300, top + 203);
        fill(left, top, left + 3, top + 203);
        fill(left + 297, top, left + 300, top + 203);
    }
}

// It is built once and holds both grey pages, three temporary TIFF files, and two bitmaps with the
// byte vectors handed to ToBitmap for them.
struct Pages {
    kit::GreyPage withSymbol;
    kit::GreyPage empty;
    std::string withSymbolTiff;
    std::string emptyTiff;
    std::string greyTiff;
    std::vector<std::uint8_t> withBits, emptyBits;
    StavikBitmap withBitmap{}, emptyBitmap{};

    Pages()
    {
        empty = kit::BlankPage(8.5, 11, 300);
        FormClutter(empty);
        // The symbol page is copied from the cluttered one, so the two differ only by the symbol.
        withSymbol = empty;
        kit::SymbolSpec spec;
        spec.data = "ORDAVO-0042";
        spec.moduleInches = 0.013;
        spec.heightInches = 0.5;
        kit::DrawSymbol(withSymbol, spec, 5.0, 1.0);
        const std::string dir = std::filesystem::temp_directory_path().string();
        // The process id in each name keeps benchmark processes running at the same time from
        // writing over each other's files.
        withSymbolTiff = dir + "/stavik_bench_symbol_" + std::to_string(::getpid()) + ".tif";
        emptyTiff = dir + "/stavik_bench_empty_" + std::to_string(::getpid()) + ".tif";
        kit::WriteTiff(withSymbolTiff, {withSymbol}, kit::TiffOptions{});
        kit::WriteTiff(emptyTiff, {empty}, kit::TiffOptions{});
        greyTiff = dir + "/stavik_bench_grey_" + std::to_string(::getpid()) + ".tif";
        // The third file holds the symbol page written with non-default TIFF options.
        kit::WriteTiff(greyTiff, {withSymbol}, kit::TiffOptions{false, false, 0, true});
        withBitmap = kit::ToBitmap(withSymbol, 1, withBits);
        emptyBitmap = kit::ToBitmap(empty, 1, emptyBits);
    }
    // The files are removed when the static object is destroyed at program exit.
    ~Pages()
    {
        std::remove(withSymbolTiff.c_str());
        std::remove(emptyTiff.c_str());
        std::remove(greyTiff.c_str());
    }
};

Pages& TestPages()
{
    // Built on the first call, which the BM_ functions make before their timing loops, so drawing
    // and file writing are not timed.
    static Pages pages;
    return pages;
}

void SetMask(int mask)
{
    // InitBarCodeDLL runs before every parameter set. The benchmark argument is narrowed to a
    // short and passed by address as parameter 28.
    InitBarCodeDLL();
    const short m = static_cast<short>(mask);
    SetBarCodeParam(28, &m);
}

void ReadTiff(benchmark::State& state, const std::string& path, int expected)
{
    SetMask(static_cast<int>(state.range(0)));
    char** texts = nullptr;
    char** types = nullptr;
    for (auto _ : state) {
        const int count = ReadBarCode(path.c_str(), &texts, &types);
        // A wrong symbol count ends this benchmark with an error instead of reporting a time.
        if (count != expected)
            state.SkipWithError("unexpected symbol count");
        benchmark::DoNotOptimize(count);
    }
}

void ReadBitmap(benchmark::State& state, const StavikBitmap& bitmap, int expected)
{
    SetMask(static_cast<int>(state.range(0)));
    char** texts = nullptr;
    char** types = nullptr;
    for (auto _ : state) {
        // The 300 matches the page's 300 dpi.
        const int count = ReadBarCodeFromBitmap(&bitmap, 300, &texts, &types);
        if (count != expected)
            state.SkipWithError("unexpected symbol count");
        benchmark::DoNotOptimize(count);
    }
}

void BM_LetterTiffOneSymbol(benchmark::State& state) { ReadTiff(state, TestPages().withSymbolTiff, 1); }
void BM_LetterGreyTiffOneSymbol(benchmark::State& state) { ReadTiff(state, TestPages().greyTiff, 1); }
void BM_LetterTiffNoSymbol(benchmark::State& state) { ReadTiff(state, TestPages().emptyTiff, 0); }
void BM_LetterBitmapOneSymbol(benchmark::State& state) { ReadBitmap(state, TestPages().withBitmap, 1); }
void BM_LetterBitmapNoSymbol(benchmark::State& state) { ReadBitmap(state, TestPages().emptyBitmap, 0); }

} // namespace

// Each benchmark runs once with argument 1 and once with 15, reported in milliseconds.
BENCHMARK(BM_LetterTiffOneSymbol)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LetterGreyTiffOneSymbol)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LetterTiffNoSymbol)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LetterBitmapOneSymbol)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LetterBitmapNoSymbol)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);
