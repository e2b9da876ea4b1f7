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

// zxing-cpp's text and format for a sample (its UPC-E text is the 8-digit
// short form); null for patch codes, which it does not read.
const char* ZxingText(const kit::Sample& s)
{
    switch (s.symbology) {
    case kit::Symbology::UpcE: return "04252614";
    case kit::Symbology::Patch: return nullptr;
    default: return s.text;
    }
}

ZXing::BarcodeFormat ZxingFormat(kit::Symbology s)
{
    switch (s) {
    case kit::Symbology::Code39: return ZXing::BarcodeFormat::Code39;
    case kit::Symbology::Code128: return ZXing::BarcodeFormat::Code128;
    case kit::Symbology::Itf: return ZXing::BarcodeFormat::ITF;
    case kit::Symbology::Ean13: return ZXing::BarcodeFormat::EAN13;
    case kit::Symbology::Ean8: return ZXing::BarcodeFormat::EAN8;
    case kit::Symbology::UpcA: return ZXing::BarcodeFormat::UPCA;
    case kit::Symbology::UpcE: return ZXing::BarcodeFormat::UPCE;
    default: return ZXing::BarcodeFormat::None;
    }
}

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

void StavikRead(const kit::GreyPage& page, const kit::Sample& s, Tally& t)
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
        (std::string(texts[n]) == s.text ? ok : bad) = true;
        if (std::string(texts[n]) != s.text)
            std::fprintf(stderr, "Stavik misread %s as \"%s\"\n", s.text, texts[n]);
    }
    t.read += ok;
    t.misread += bad;
}

void ZxingRead(const kit::GreyPage& page, const kit::Sample& s, Tally& t)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZxingFormat(s.symbology));
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // One symbol a page: Debian's zxing-cpp 1.4 asserts while merging the
    // several results of some interleaved 2 of 5 pages.
    hints.setMaxNumberOfSymbols(1);
    const ZXing::ImageView image(page.pixels.data(), page.width, page.height, ZXing::ImageFormat::Lum);
    bool ok = false, bad = false;
    for (const ZXing::Result& r : ZXing::ReadBarcodes(image, hints))
        if (r.isValid()) {
            (r.text() == ZxingText(s) ? ok : bad) = true;
            if (r.text() != ZxingText(s))
                std::fprintf(stderr, "zxing-cpp misread %s as \"%s\"\n", ZxingText(s), r.text().c_str());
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
    for (const kit::Sample& s : kit::StandardSamples())
        std::printf(" %s Stavik | %s zxing |", kit::TypeName(s.symbology), kit::TypeName(s.symbology));
    std::printf("\n|---|");
    for (std::size_t k = 0; k < kit::StandardSamples().size(); ++k)
        std::printf("---|---|");
    std::printf("\n");
    for (const Condition& c : kConditions) {
        std::printf("| %s |", c.name);
        for (const kit::Sample& s : kit::StandardSamples()) {
            Tally stavik, zxing;
            for (int k = 0; k < pages; ++k) {
                auto page = kit::BlankPage(4, 2, 300);
                kit::SymbolSpec spec;
                spec.symbology = s.symbology;
                spec.data = s.data;
                spec.moduleInches = s.moduleInches;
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
                if (ZxingText(s))
                    ZxingRead(degraded, s, zxing);
            }
            std::printf(" %s | %s |", Cell(stavik, pages).c_str(), ZxingText(s) ? Cell(zxing, pages).c_str() : "n/a");
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    return 0;
}
