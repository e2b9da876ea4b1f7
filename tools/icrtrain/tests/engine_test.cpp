// The trainer against the engine: what it writes, the engine reads back and
// computes the same features and outputs; its normalisation is recognition's.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <span>

#include "cell.h"
#include "engine_glue.h"
#include "icrengine/internal.h"
#include "rng.h"

using namespace icrtrain;

namespace {

// Makes n seeded random 0/1 images of kPixels each. Each image draws its own ink chance p between
// 0.1 and 0.5; pixels whose index mod 32 is under 16 ink at p, the rest at p / 3.
std::vector<std::uint8_t> RandomImages(std::size_t n, std::uint64_t seed)
{
    Rng rng(seed);
    std::vector<std::uint8_t> images(n * kPixels);
    for (std::size_t s = 0; s < n; ++s) {
        const double p = rng.uniform(0.1, 0.5);
        for (int j = 0; j < kPixels; ++j)
            images[s * kPixels + static_cast<std::size_t>(j)] = rng.chance(j % 32 < 16 ? p : p / 3);
    }
    return images;
}

} // namespace

TEST(EngineFiles, WrittenSetLoadsAndGivesTheTrainersFeaturesAndOutputs)
{
    const auto images = RandomImages(60, 4);
    TrainedSet set;
    Rng rng(8);
    // Any basis will do; a computed one costs an eigen decomposition of 1024 x 1024.
    set.basis.length = kPixels;
    // Basis and network are filled with random numbers: the test needs only that trainer and
    // engine compute the same results from the same files.
    set.basis.count = 6;
    for (int j = 0; j < kPixels; ++j) {
        set.basis.mean.push_back(static_cast<float>(rng.uniform(-1, 1)));
        set.basis.deviation.push_back(0.5f);
    }
    for (int j = 0; j < 6 * kPixels; ++j)
        set.basis.vectors.push_back(static_cast<float>(rng.normal() * 0.03));
    set.classes = "0123456789";
    Mlp& net = set.net;
    net.ninps = 6;
    net.nhids = 7;
    net.nouts = 10;
    for (int i = 0; i < 6 * 7; ++i)
        net.hiddenWeights.push_back(static_cast<float>(rng.normal()));
    for (int i = 0; i < 7; ++i)
        net.hiddenBias.push_back(static_cast<float>(rng.normal()));
    for (int i = 0; i < 7 * 10; ++i)
        net.outputWeights.push_back(static_cast<float>(rng.normal()));
    for (int i = 0; i < 10; ++i)
        net.outputBias.push_back(static_cast<float>(rng.normal()));

    const auto dir = std::filesystem::temp_directory_path() / "icrtrain_engine_files";
    std::filesystem::remove_all(dir);
    std::string error;
    // Written under the name digit and loaded back by the engine from the same folder, the set's
    // class map has to come back as the ten digits.
    ASSERT_TRUE(WriteCharSetFiles(dir, "digit", set, error)) << error;
    const icr::CharSet loaded = icr::loadCharSet(icr::SetDigit, dir);
    EXPECT_EQ(loaded.classMap, set.classes);

    icr::ImgSet entries = icr::allocImgSet("test", 8, 1, 32, 32, 5);
    entries.entries = 5;
    std::memcpy(entries.entry(0), images.data(), 5 * kPixels);
    const std::vector<float> engineFeatures = icr::klTransformSet8(entries, loaded.basis);
    for (int k = 0; k < 5; ++k) {
        float mine[6];
        ProjectImage(set.basis, images.data() + static_cast<std::size_t>(k) * kPixels, mine);
        // The engine returns the features of all five images in one array, six per image in order,
        // so image k's features start at k * 6.
        std::span<const float> theirs(engineFeatures.data() + k * 6, 6);
        // Features agree within a thousandth of their size plus one thousandth, so a feature of 4
        // may differ by 0.005. The outputs and then the winning class must agree as well.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(mine[i], theirs[static_cast<std::size_t>(i)], 1e-3f * (1 + std::abs(mine[i])));
        float outMine[10];
        net.run(mine, outMine);
        std::vector<float> outTheirs;
        const int winner = icr::runMlp(loaded.net, theirs, outTheirs);
        for (int o = 0; o < 10; ++o)
            EXPECT_NEAR(outMine[o], outTheirs[static_cast<std::size_t>(o)], 1e-4f);
        float conf = 0;
        EXPECT_EQ(net.classify(mine, &conf), winner);
    }
    std::filesystem::remove_all(dir);
}

TEST(EngineNormalisation, BarFillsTheCharacterBoxAndBlankCellsGiveNothing)
{
    Bitmap cell(40, 48);
    for (int y = 8; y < 40; ++y)
        for (int x = 10; x < 30; ++x)
            cell.at(x, y) = 1; // a solid block 20 x 32: zoom factor 1
    cell.at(35, 3) = 1;         // a speck at the margin, dropped by the single-character rule
    GlobalHandle dib = MakeCellDib(cell, 300);
    std::uint8_t image[kPixels];
    ASSERT_TRUE(EngineNormalise(dib.get(), 0x002, image));
    long ink = 0;
    for (int j = 0; j < kPixels; ++j)
        ink += image[j];
    // 640 ink pixels are eroded twice: 16 x 28.
    EXPECT_EQ(ink, 16 * 28);
    // The eroded 16 x 28 ink sits centred in the 32 x 32 box: (32 - 16) / 2 = 8 columns and (32 -
    // 28) / 2 = 2 rows of margin. So row 2 starts its ink at column 8 and column 7 is empty.
    EXPECT_EQ(image[2 * 32 + 8], 1);
    EXPECT_EQ(image[2 * 32 + 7], 0);

    GlobalHandle blank = MakeCellDib(Bitmap(40, 48), 300);
    // A cell with no ink gives no image, and normalising reports false.
    EXPECT_FALSE(EngineNormalise(blank.get(), 0x002, image));
}
