// Barcode boxes read through zxing-cpp one symbol at a time.
#include <filesystem>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <ZXing/ZXVersion.h>
#include <gtest/gtest.h>

#include "imaging/library/rasterimage.h"
#include "processing/barcode.h"

namespace {

const std::filesystem::path kTwoSymbols =
    std::filesystem::path(ORDAVO_TEST_DATA_DIR) / "two_identical_code128.bmp";

GlobalHandle LoadDib(const std::filesystem::path& path)
{
    CRasterImage image;
    EXPECT_TRUE(image.LoadFromFile(path, RASTER_FORMAT_BMP)) << image.LastError();
    return GlobalHandle(image.CopyToGlobalDib());
}

// The left half of the fixture: one of its two symbols.
GlobalHandle LeftHalf(const std::filesystem::path& path)
{
    CRasterImage image;
    EXPECT_TRUE(image.LoadFromFile(path, RASTER_FORMAT_BMP));
    CRasterImage half(image.Width() / 2, image.Height(), 1);
    half.LoadPalette(image.PaletteEntries(), 2);
    for (long y = 0; y < image.Height(); ++y)
        for (long x = 0; x < half.Width(); ++x)
            half.StorePixelIndex(x, y, image.PixelIndexAt(x, y));
    return GlobalHandle(half.CopyToGlobalDib());
}

} // namespace

TEST(Barcode, OneSymbolGivesItsTextAndSymbology)
{
    const GlobalHandle dib = LeftHalf(kTwoSymbols);
    const processing::BarcodeReading reading = processing::ReadBarcodes(dib.get());
    EXPECT_EQ(reading.count, 1);
    EXPECT_EQ(reading.text, "ORD-42");
    EXPECT_EQ(reading.symbology, "Code128");
}

// The fixture holds two identical Code 128 symbols side by side, a crop on
// which zxing-cpp 1.4's read of all symbols ends the process.
TEST(Barcode, TwoIdenticalSymbolsAreNotExactlyOneAndTheProgramGoesOn)
{
    const GlobalHandle dib = LoadDib(kTwoSymbols);
    const processing::BarcodeReading reading = processing::ReadBarcodes(dib.get());
    EXPECT_EQ(reading.count, 2);
    EXPECT_EQ(reading.text, "");
    EXPECT_EQ(reading.symbology, "");
}

#if ZXING_VERSION_MAJOR == 1 && ZXING_VERSION_MINOR == 4
TEST(BarcodeDeathTest, TheFixtureIsACropThatEndsTheLibrarysReadOfAllSymbols)
{
    CRasterImage image;
    ASSERT_TRUE(image.LoadFromFile(kTwoSymbols, RASTER_FORMAT_BMP));
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(image.Width() * image.Height()));
    for (long y = 0; y < image.Height(); ++y)
        for (long x = 0; x < image.Width(); ++x)
            grey[static_cast<std::size_t>(y * image.Width() + x)] =
                image.PixelIndexAt(x, image.Height() - 1 - y) == image.InkIndex() ? 0 : 255;
    const ZXing::ImageView view(grey.data(), static_cast<int>(image.Width()), static_cast<int>(image.Height()),
                                ZXing::ImageFormat::Lum);
    EXPECT_DEATH(ZXing::ReadBarcodes(view), "");
}
#endif

TEST(Barcode, NothingReadableIsNoSymbol)
{
    CRasterImage blank(200, 60, 1);
    blank.SetPaletteEntry(0, 0, 0, 0);
    blank.SetPaletteEntry(1, 255, 255, 255);
    blank.FillBits(0xFF);
    const GlobalHandle dib(blank.CopyToGlobalDib());
    EXPECT_EQ(processing::ReadBarcodes(dib.get()).count, 0);
    EXPECT_EQ(processing::ReadBarcodes(nullptr).count, 0);
}
