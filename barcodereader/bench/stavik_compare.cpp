// Reading rates of Stavik beside zxing-cpp on the same degraded pages: one
// symbol per page (zint's encoding, 13 mil modules; patch codes 30 mil) at
// 300 dpi on a 4 x 2 inch grey page, under noise, skew, bars a pixel too wide
// or too narrow, and blur. Both readers get the same 8-bit grey image; Stavik
// reads every symbol, zxing-cpp stops at its first. A page counts as read
// when the expected text is among the results, and as misread when any
// result of that symbology has another text.
// Prints a Markdown table (misread texts go to standard error). Usage: stavik_compare [pages per cell, default 12]
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stavik.h"
#include "testkit/symbolpage.h"

namespace kit = stavik_testkit;

namespace {

struct Sample {
    kit::Symbology symbology;
    const char* data;
    const char* stavikText;
    const char* zxingText;
    ZXing::BarcodeFormat format;
    double module;
};

const Sample kSamples[] = {
    {kit::Symbology::Code39, "STAVIK-39", "STAVIK-39", "STAVIK-39", ZXing::BarcodeFormat::Code39, 0.013},
    {kit::Symbology::Code128, "Stavik 128/ok", "Stavik 128/ok", "Stavik 128/ok", ZXing::BarcodeFormat::Code128, 0.013},
    {kit::Symbology::Itf, "0123456789", "0123456789", "0123456789", ZXing::BarcodeFormat::ITF, 0.013},
    {kit::Symbology::Ean13, "400638133393", "4006381333931", "4006381333931", ZXing::BarcodeFormat::EAN13, 0.013},
    {kit::Symbology::Ean8, "1234567", "12345670", "12345670", ZXing::BarcodeFormat::EAN8, 0.013},
    {kit::Symbology::UpcA, "01234567890", "012345678905", "012345678905", ZXing::BarcodeFormat::UPCA, 0.013},
    {kit::Symbology::UpcE, "0425261", "042100005264", "04252614", ZXing::BarcodeFormat::UPCE, 0.013},
    {kit::Symbology::Patch, "T", "Type T", nullptr, ZXing::BarcodeFormat::None, 0.03},
};

struct Condition {
    const char* name;
    double noise, skew, grow, blur;
};

const Condition kConditions[] = {
    {"clean", 0, 0, 0, 0},
    {"noise 40", 40, 0, 0, 0},
    {"skew 1 deg", 0, 1, 0, 0},
    {"skew 2 deg", 0, 2, 0, 0},
    {"bars +1 px", 0, 0, 1, 0},
    {"bars -1 px", 0, 0, -1, 0},
    {"blur 1.0 px", 0, 0, 0, 1.0},
    {"blur 1.5 px", 0, 0, 0, 1.5},
    {"noise 25, skew 1, blur 0.8", 25, 1, 0, 0.8},
};

struct Tally {
    int read = 0, misread = 0;
};

void StavikRead(const kit::GreyPage& page, const Sample& s, Tally& t)
{
    std::vector<std::uint8_t> storage;
    const StavikBitmap b = kit::ToBitmap(page, 8, storage);
    char** texts = nullptr;
    char** types = nullptr;
    const int count = ReadBarCodeFromBitmap(&b, static_cast<float>(page.dpi), &texts, &types);
    bool ok = false, bad = false;
    for (int n = 0; n < count; ++n) {
        if (std::string(types[n]) != kit::TypeName(s.symbology))
            continue;
        (std::string(texts[n]) == s.stavikText ? ok : bad) = true;
        if (std::string(texts[n]) != s.stavikText)
            std::fprintf(stderr, "Stavik misread %s as \"%s\"\n", s.stavikText, texts[n]);
    }
    t.read += ok;
    t.misread += bad;
}

void ZxingRead(const kit::GreyPage& page, const Sample& s, Tally& t)
{
    ZXing::DecodeHints hints;
    hints.setFormats(s.format);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // One symbol a page: Debian's zxing-cpp 1.4 asserts while merging the
    // several results of some interleaved 2 of 5 pages.
    hints.setMaxNumberOfSymbols(1);
    const ZXing::ImageView image(page.pixels.data(), page.width, page.height, ZXing::ImageFormat::Lum);
    bool ok = false, bad = false;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(image, hints))
        if (r.isValid()) {
            (r.text() == s.zxingText ? ok : bad) = true;
            if (r.text() != s.zxingText)
                std::fprintf(stderr, "zxing-cpp misread %s as \"%s\"\n", s.zxingText, r.text().c_str());
        }
    t.read += ok;
    t.misread += bad;
}

std::string Cell(const Tally& t, int pages)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%d%%%s", (100 * t.read + pages / 2) / pages, t.misread ? (" (" + std::to_string(t.misread) + " misread)").c_str() : "");
    return buffer;
}

} // namespace

int main(int argc, char** argv)
{
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    InitBarCodeDLL();
    const short on = 1;
    SetBarCodeParam(6, &on);  // every symbol: misreads show
    SetBarCodeParam(19, &on); // UPC-A
    SetBarCodeParam(21, &on); // check digits kept
    SetBarCodeParam(27, &on); // patch codes

    std::printf("| condition |");
    for (const Sample& s : kSamples)
        std::printf(" %s Stavik | %s zxing |", kit::TypeName(s.symbology), kit::TypeName(s.symbology));
    std::printf("\n|---|");
    for (std::size_t k = 0; k < std::size(kSamples); ++k)
        std::printf("---|---|");
    std::printf("\n");
    for (const Condition& c : kConditions) {
        std::printf("| %s |", c.name);
        for (const Sample& s : kSamples) {
            Tally stavik, zxing;
            for (int k = 0; k < pages; ++k) {
                auto page = kit::BlankPage(4, 2, 300);
                kit::SymbolSpec spec;
                spec.symbology = s.symbology;
                spec.data = s.data;
                spec.moduleInches = s.module;
                spec.heightInches = 0.6;
                // Vary the symbol's place by a fraction of a pixel and the skew's sign.
                kit::DrawSymbol(page, spec, 0.4 + 0.0011 * k, 0.6 + 0.0013 * k, c.grow);
                kit::Degradation d;
                d.noise = c.noise;
                d.skewDegrees = (k % 2 ? -1 : 1) * c.skew;
                d.blurSigma = c.blur;
                d.seed = static_cast<std::uint32_t>(1000 + k);
                const auto degraded = kit::Degrade(page, d);
                StavikRead(degraded, s, stavik);
                if (s.zxingText)
                    ZxingRead(degraded, s, zxing);
            }
            std::printf(" %s | %s |", Cell(stavik, pages).c_str(), s.zxingText ? Cell(zxing, pages).c_str() : "n/a");
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    return 0;
}
