// Barcode boxes read through zxing-cpp one symbol at a time.
#include <filesystem>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <ZXing/ZXVersion.h>
#include <gtest/gtest.h>

#include "formmodel/formsdoc.h"
#include "imaging/library/rasterimage.h"
#include "imaging/page/formimageprocessor.h"
#include "platform/services/messagebox.h"
#include "processing/barcode.h"
#include "processing/formprocessing.h"

namespace {

const std::filesystem::path kData(ORDAVO_TEST_DATA_DIR);
const std::filesystem::path kTwoSymbols = kData / "two_identical_code128.bmp";

GlobalHandle LoadDib(const std::filesystem::path& path)
{
    CRasterImage image;
    EXPECT_TRUE(image.LoadFromFile(path, RASTER_FORMAT_BMP)) << image.LastError();
    return GlobalHandle(image.CopyToGlobalDib());
}

// The fixture's first columns (all of them when columns is negative), turned
// clockwise by quarter turns.
GlobalHandle FirstColumnsTurned(const std::filesystem::path& path, long columns, int quarterTurns)
{
    CRasterImage image;
    EXPECT_TRUE(image.LoadFromFile(path, RASTER_FORMAT_BMP));
    const long w = columns < 0 ? image.Width() : columns, h = image.Height();
    const bool across = quarterTurns % 2 == 1;
    CRasterImage turned(across ? h : w, across ? w : h, 1);
    turned.LoadPalette(image.PaletteEntries(), 2);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const auto index = image.PixelIndexAt(x, y);
            switch (quarterTurns % 4) {
            case 0: turned.StorePixelIndex(x, y, index); break;
            case 1: turned.StorePixelIndex(h - 1 - y, x, index); break;
            case 2: turned.StorePixelIndex(w - 1 - x, h - 1 - y, index); break;
            default: turned.StorePixelIndex(y, w - 1 - x, index); break;
            }
        }
    return GlobalHandle(turned.CopyToGlobalDib());
}

// The fixture, or its left half (one of its two symbols), turned.
GlobalHandle Turned(const std::filesystem::path& path, bool leftHalf, int quarterTurns)
{
    CRasterImage image;
    EXPECT_TRUE(image.LoadFromFile(path, RASTER_FORMAT_BMP));
    return FirstColumnsTurned(path, leftHalf ? image.Width() / 2 : -1L, quarterTurns);
}

GlobalHandle LeftHalf(const std::filesystem::path& path)
{
    return Turned(path, true, 0);
}

} // namespace

// A linear symbol, and a MaxiCode symbol, whose position the library gives
// as four points at the corner of the picture.
TEST(Barcode, OneSymbolGivesItsTextAndSymbology)
{
    const struct {
        const char* what;
        GlobalHandle dib;
        const char* text;
        const char* symbology;
    } cases[] = {
        {"Code 128", LeftHalf(kTwoSymbols), "ORD-42", "Code128"},
        {"MaxiCode", LoadDib(kData / "maxicode.bmp"), "MAXI 12345", "MaxiCode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const processing::BarcodeReading reading = processing::ReadBarcodes(c.dib.get());
        EXPECT_EQ(reading.count, 1);
        EXPECT_EQ(reading.text, c.text);
        EXPECT_EQ(reading.symbology, c.symbology);
    }
}

// A symbol read is blanked along its bars before the box is searched again,
// so a symbol standing on its end is not found a second time.
TEST(Barcode, OneSymbolIsOneWhicheverWayItIsTurned)
{
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns * 90);
        const GlobalHandle one = Turned(kTwoSymbols, true, turns);
        const processing::BarcodeReading reading = processing::ReadBarcodes(one.get());
        EXPECT_EQ(reading.count, 1);
        EXPECT_EQ(reading.text, "ORD-42");
        EXPECT_EQ(reading.symbology, "Code128");
        const GlobalHandle two = Turned(kTwoSymbols, false, turns);
        EXPECT_EQ(processing::ReadBarcodes(two.get()).count, 2);
    }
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

// The text of a barcode box goes into a text column of 255 characters: a
// longer text could not be saved with the rest of the record, so the box
// reads it as no barcode at all.
TEST(Barcode, ATextLongerThanTheBoxCanKeepIsAnInvalidBarcode)
{
    const struct {
        const char* file;
        const char* text;
        const char* symbology;
    } cases[] = {
        {"qr_ord42.bmp", "ORD-42", "QRCode"},
        {"qr_300_letters.bmp", "", ""}, // 300 times "A"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CRasterImage page;
        ASSERT_TRUE(page.LoadFromFile(kData / c.file, RASTER_FORMAT_BMP)) << page.LastError();
        CFormsDoc doc;
        CaptureAttributes attributes;
        attributes.name = "BC1";
        attributes.width = static_cast<double>(page.Width()) / 100;
        attributes.height = static_cast<double>(page.Height()) / 100;
        CBarCodeBox* box = doc.AddBarCodeBox(attributes);
        box->m_decodedText = "earlier page";
        box->m_symbology = "Code128";
        CFormImageProcessor processor;
        processor.SetPageImage(&page);
        processor.m_dpi = 100;
        processor.m_page = "1";
        MessageRecorder messages;
        int cells = 0, misses = 0;
        EXPECT_EQ(CFormProcessing(doc).ProcessItemImage(box, processor, 0, 0, &cells, &misses), 0);
        EXPECT_EQ(box->m_decodedText, c.text);
        EXPECT_EQ(box->m_symbology, c.symbology);
        EXPECT_EQ(messages.Texts(), *c.text ? std::vector<std::string>{}
                                            : std::vector<std::string>{"Invalid barcode image for barcode BC1"});
    }
}

// An Interleaved 2 of 5 symbol of 12345678901234, 4 pixels a module, with its
// quiet zones: the bars run from x 40 to 580 of 620. Cut inside the symbol,
// where the last bars read are taken for its stop pattern, it read as a
// shorter text; such a symbol that reaches the border along its line is
// not wholly in the box and reads as nothing, whichever way it is turned.
TEST(Barcode, AnInterleavedTwoOfFiveSymbolCutByTheBoxsEdgeIsNoSymbol)
{
    const auto itf = kData / "itf_12345678901234.bmp";
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns * 90);
        const GlobalHandle whole = FirstColumnsTurned(itf, -1, turns);
        const processing::BarcodeReading reading = processing::ReadBarcodes(whole.get());
        EXPECT_EQ(reading.count, 1);
        EXPECT_EQ(reading.text, "12345678901234");
        EXPECT_EQ(reading.symbology, "ITF");
        // Cuts that read 8, 10 and 12 digits, and one through the last bar.
        for (const long columns : {356L, 440L, 510L, 578L}) {
            SCOPED_TRACE(columns);
            const GlobalHandle cut = FirstColumnsTurned(itf, columns, turns);
            const processing::BarcodeReading none = processing::ReadBarcodes(cut.get());
            EXPECT_EQ(none.count, 0);
            EXPECT_EQ(none.text, "");
            EXPECT_EQ(none.symbology, "");
        }
    }
}
