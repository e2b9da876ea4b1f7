// Registration of a filled-in 300-dpi letter page, next to the time it takes
// to decode that same page from a Group 4 TIFF and from a PNG file. The page
// is made by the synthetic page kit (run under a display: the form is drawn
// with the page renderer).
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "formmodel/formsdoc.h"
#include "imaging/library/rasterimage.h"
#include "imaging/page/formimageprocessor.h"
#include "testsupport/pagekit.h"

namespace {

namespace fs = std::filesystem;

struct LetterPage {
    std::unique_ptr<CRasterImage> scan;
    fs::path tiff, png;
};

// A letter form with titled digit fields down the page, each filled in,
// scanned slightly turned with some noise; saved once in both formats.
const LetterPage& Page()
{
    static const LetterPage page = [] {
        static char name[] = "registration-bench";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        wxEntryStart(argc, argv);

        CFormsDoc doc;
        doc.CreateRegMarks();
        for (int row = 0; row < 14; ++row) {
            TextBoxAttributes t = TextBoxAttributes::NewField();
            t.m_fieldName = "Field" + std::to_string(row);
            t.m_title = "Field number " + std::to_string(row);
            t.m_borderWidth = 10;
            t.m_x = 1.0;
            t.m_y = 1.2 + 0.65 * row;
            t.m_cellWidth = 0.25;
            t.m_cellHeight = 0.3;
            t.m_boxCount = 20;
            doc.AddTextBox(t, 1);
        }
        auto printed = pagekit::SyntheticPage::Render(doc, 1, 300);
        for (int row = 0; row < 14; ++row) {
            const auto* box = dynamic_cast<const CTextBox*>(doc.FindItem("Field" + std::to_string(row)));
            for (int cell = 0; cell < 20; cell += 1 + row % 3)
                printed->WriteCharacter(*box, cell, pagekit::GlyphImage::Digit(cell + row));
        }
        pagekit::ScanSettings s;
        s.angleDegrees = 0.7;
        s.noise = 0.0005;
        s.specks = 200;
        LetterPage p;
        p.scan = printed->Scan(s);
        const fs::path dir = fs::temp_directory_path() / ("ordavo-registration-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        p.tiff = dir / "letter.tif";
        p.png = dir / "letter.png";
        pagekit::SavePage(*p.scan, p.tiff, RASTER_FORMAT_TIF);
        pagekit::SavePage(*p.scan, p.png, RASTER_FORMAT_PNG);
        return p;
    }();
    return page;
}

void BM_RegisterLetter300(benchmark::State& state)
{
    const LetterPage& page = Page();
    for (auto _ : state) {
        CFormImageProcessor p;
        if (!p.FindRegistrationMarks(page.scan.get()))
            state.SkipWithError("the page did not register");
        benchmark::DoNotOptimize(p.m_skewX);
    }
}
BENCHMARK(BM_RegisterLetter300)->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state, const fs::path& file)
{
    for (auto _ : state) {
        CRasterImage image;
        if (!image.LoadFromFile(file, 0))
            state.SkipWithError(image.LastError());
        benchmark::DoNotOptimize(image.RowBits(0));
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}

void BM_DecodeLetter300TiffG4(benchmark::State& state) { Decode(state, Page().tiff); }
void BM_DecodeLetter300Png(benchmark::State& state) { Decode(state, Page().png); }
BENCHMARK(BM_DecodeLetter300TiffG4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLetter300Png)->Unit(benchmark::kMillisecond);

} // namespace
