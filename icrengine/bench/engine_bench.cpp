// One character from packed DIB to label through the exported function, a
// speckled field read as one character (thousands of blobs joined), and the
// normalisation and classifier steps alone on a synthetic set of the
// size real sets have (64 basis vectors, 100 hidden units, 36 classes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../tests/dibs.h"
#include "icrengine/icr.h"
#include "icrengine/internal.h"
#include "platform/dib.h"

namespace {

// The basis vectors are the network's inputs, so the number of vectors is also the input count of
// the weights.
constexpr int Vectors = 64;
constexpr int Hidden = 100;
constexpr int Classes = 36;

// Deterministic small values within -0.05 to 0.05; for example, i = 0 gives sin(0) * 0.05 = 0.
float pseudo(int i)
{
    return static_cast<float>(std::sin(i * 12.9898) * 0.05);
}

std::filesystem::path writeSets()
{
    // Each call rewrites the same files in a fixed temporary folder, and the same basis, class map
    // and weights go under all four stems, so any set code finds its files.
    const auto dir = std::filesystem::temp_directory_path() / "ordavo_icr_bench";
    std::filesystem::create_directories(dir);
    icr::BasisFile b;
    b.count = Vectors;
    b.mean.assign(1024, 0.3f);
    b.stdv.assign(1024, 1.0f);
    for (int i = 0; i < Vectors * 1024; ++i)
        b.vectors.push_back(pseudo(i));
    icr::MlpWeights w;
    w.ninps = Vectors;
    w.nhids = Hidden;
    w.nouts = Classes;
    // weightCount gives the number of weights for these sizes; the offset of 7 keeps the weights
    // from repeating the basis values.
    for (std::size_t i = 0; i < icr::weightCount(Vectors, Hidden, Classes); ++i)
        w.weights.push_back(pseudo(static_cast<int>(i) + 7));
    std::string labels;
    // One single-byte label per output: '0' + 35 reaches 'S', so the labels run from '0' through
    // the punctuation after '9' up to 'S'.
    for (int i = 0; i < Classes; ++i)
        labels.push_back(static_cast<char>('0' + i));
    for (const char* stem : {"digit", "lower", "upper", "mixed"}) {
        icr::writeBasis(dir / (std::string(stem) + ".evt"), b);
        icr::writeClassMap(dir / (std::string(stem) + ".set"), labels);
        icr::writeWeights(dir / (std::string(stem) + ".wts"), w);
    }
    return dir;
}

// A hand-printed "7" in a 40 x 48 cell.
icr::Image seven()
{
    // A bar three rows thick over columns 6 to 31 at rows 6 to 8, then a slanted stroke: row 9
    // inks columns 30 to 32 and row 41 inks columns 30 - 16 = 14 to 16.
    icr::Image img = icr::allocateImage(40, 48);
    for (int x = 6; x < 32; ++x)
        for (int t = 0; t < 3; ++t)
            img.at(x, 6 + t) = 1;
    for (int y = 9; y < 42; ++y)
        for (int t = 0; t < 3; ++t)
            img.at(30 - (y - 9) / 2 + t, y) = 1;
    return img;
}

void FieldFromDib(benchmark::State& state)
{
    const auto dir = writeSets();
    // The sets are loaded before timing starts; any result other than 1 skips the benchmark with
    // the engine's last error.
    if (icrLoadCharSets(dir.c_str()) != 1) {
        state.SkipWithError(icrGetLastError());
        return;
    }
    GlobalHandle dib(fixtures::makeDib(seven()));
    for (auto _ : state) {
        char* labels = nullptr;
        char* conf = nullptr;
        int count = 0;
        // The label and confidence buffers are freed with std::free inside the loop, so their
        // allocation is part of the timed work.
        icrProcessFieldBmp(dib.get(), 0, 0x002, &labels, &conf, &count);
        benchmark::DoNotOptimize(count);
        std::free(labels);
        std::free(conf);
    }
    icrUnloadCharSets();
}
BENCHMARK(FieldFromDib);

// A square field of the given side with one ink pixel on every second row and
// column: each speck is a blob, and the one-character rule joins them all.
void SpeckledSingleCharacter(benchmark::State& state)
{
    const auto dir = writeSets();
    if (icrLoadCharSets(dir.c_str()) != 1) {
        state.SkipWithError(icrGetLastError());
        return;
    }
    // The argument 200 gives 100 x 100 = 10,000 specks, and 800 gives 160,000.
    const int side = static_cast<int>(state.range(0));
    icr::Image img = icr::allocateImage(side, side);
    for (int y = 0; y < side; y += 2)
        for (int x = 0; x < side; x += 2)
            img.at(x, y) = 1;
    GlobalHandle dib(fixtures::makeDib(img));
    for (auto _ : state) {
        char* labels = nullptr;
        char* conf = nullptr;
        int count = 0;
        icrProcessFieldBmp(dib.get(), 0, 0x002, &labels, &conf, &count);
        benchmark::DoNotOptimize(count);
        std::free(labels);
        std::free(conf);
    }
    icrUnloadCharSets();
}
BENCHMARK(SpeckledSingleCharacter)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void NormaliseAndShear(benchmark::State& state)
{
    icr::FieldBlobs found;
    // Blobs are found once outside the loop, so only normalisation and shearing are timed.
    icr::getCharsFromImage(seven(), icr::wholeImage(seven()), found);
    for (auto _ : state) {
        const icr::ImgSet set = icr::shearSet8(icr::normBlobs8(found.blobs));
        benchmark::DoNotOptimize(set.data.data());
    }
}
BENCHMARK(NormaliseAndShear);

void Classify(benchmark::State& state)
{
    const auto dir = writeSets();
    // The digit set is loaded directly, bypassing the exported loader, so that only the transform
    // and the classifier are timed.
    const icr::CharSet set = icr::loadCharSet(icr::SetDigit, dir);
    icr::FieldBlobs found;
    icr::getCharsFromImage(seven(), icr::wholeImage(seven()), found);
    const icr::ImgSet chars = icr::shearSet8(icr::normBlobs8(found.blobs));
    std::vector<int> classes;
    std::vector<float> conf;
    for (auto _ : state) {
        const std::vector<float> f = icr::klTransformSet8(chars, set.basis);
        // The result vectors are reused across iterations rather than rebuilt each time.
        icr::mlpClassify(set.net, f, chars.entries, classes, conf);
        benchmark::DoNotOptimize(classes.data());
    }
}
BENCHMARK(Classify);

} // namespace
