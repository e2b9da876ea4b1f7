// Characters per second through the whole cell pipeline (cut, clean,
// segment, normalise, engine, combine) on a page-kit page, beside the
// hand-print engine alone on the same cells already cut and cleaned. The
// page is made by the synthetic page kit (run under a display: the form is
// drawn with the page renderer).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "formmodel/formsdoc.h"
#include "icrengine/icr.h"
#include "imaging/library/rasterimage.h"
#include "processing/fieldrecognition.h"
#include "testsupport/pagekit.h"

namespace {

using namespace processing;

struct Page {
    std::unique_ptr<CFormsDoc> form;
    std::unique_ptr<CRasterImage> scan;
    CFormImageProcessor processor;
    FieldRequest boxed; // the sample form's five digit cells, all written
    FieldRequest free;  // one free cell holding "12 34 5"
};

void Prepare(Page& p)
{
    static char name[] = "cells-bench";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    wxApp::SetInstance(new wxApp);
    wxEntryStart(argc, argv);
    const auto sets = std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "charSets";
    if (icrLoadCharSets(sets.c_str()) != 1)
        std::abort();

    p.form = pagekit::MakeSampleForm();
    const CTextBox* freeField = pagekit::AddFreeDigitField(*p.form);
    const auto* boxed = dynamic_cast<const CTextBox*>(p.form->FindItem("Digits"));
    auto printed = pagekit::SyntheticPage::Render(*p.form, 1, 300);
    for (int cell = 0; cell < 5; ++cell)
        printed->WriteCharacter(*boxed, cell, pagekit::GlyphImage::Digit(cell + 3));
    printed->WriteDigits(pagekit::TextBoxCellRect(*freeField, 0), "12 34 5");
    pagekit::ScanSettings s;
    s.angleDegrees = 0.4;
    s.noise = 0.001;
    p.scan = printed->Scan(s);
    p.processor.FindRegistrationMarks(p.scan.get());
    p.processor.m_scaleX = p.processor.m_scaleY = 1;
    double markX = 0, markY = 0;
    p.form->GetRegMarkPos("TopLeft1", &markX, &markY);
    p.boxed = TextBoxRequest(*boxed, markX, markY);
    p.free = TextBoxRequest(*freeField, markX, markY);
}

Page& ThePage()
{
    static Page page;
    static const bool prepared = (Prepare(page), true);
    (void)prepared;
    return page;
}

void ReadField(benchmark::State& state, const FieldRequest& model, int engineMask)
{
    Page& page = ThePage();
    FieldRequest request = model;
    request.engineMask = engineMask;
    long characters = 0;
    for (auto _ : state) {
        const FieldReading r = RecognizeField(page.processor, Recognisers{}, request);
        characters += r.Count();
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(characters);
}

// Cut, clean, engine: the hand-print engine alone selected.
void BM_BoxedFieldHandPrint(benchmark::State& state)
{
    ReadField(state, ThePage().boxed, 1);
}
BENCHMARK(BM_BoxedFieldHandPrint);

// The same with the classifiers selected but not installed: adds the
// normalisation to 60 x 76 and the vote.
void BM_BoxedFieldAllEngines(benchmark::State& state)
{
    ReadField(state, ThePage().boxed, 7);
}
BENCHMARK(BM_BoxedFieldAllEngines);

// One free cell: cut, clean, segment, engine per segment.
void BM_FreeFieldHandPrint(benchmark::State& state)
{
    ReadField(state, ThePage().free, 1);
}
BENCHMARK(BM_FreeFieldHandPrint);

// The five boxed cells cut out of the page and cleaned.
std::vector<GlobalHandle> CutBoxedCells()
{
    Page& page = ThePage();
    std::vector<GlobalHandle> cells;
    FieldLayout cell = page.boxed.layout;
    for (int i = 0; i < cell.cells; ++i, NextBoxRect(cell)) {
        GlobalHandle image(page.processor.ExtractRegion8(cell.left, cell.top, cell.right, cell.bottom));
        page.processor.FillGaps(image.get());
        page.processor.Despeckle(image.get(), 12);
        cells.push_back(std::move(image));
    }
    return cells;
}

// Cutting and cleaning alone, per cell.
void BM_CutAndClean(benchmark::State& state)
{
    long cells = 0;
    for (auto _ : state) {
        const std::vector<GlobalHandle> cut = CutBoxedCells();
        cells += static_cast<long>(cut.size());
    }
    state.SetItemsProcessed(cells);
}
BENCHMARK(BM_CutAndClean);

// The engine alone on the five boxed cells, cut and cleaned beforehand.
void BM_EngineAlone(benchmark::State& state)
{
    const std::vector<GlobalHandle> cells = CutBoxedCells();
    long characters = 0;
    for (auto _ : state) {
        for (const GlobalHandle& image : cells) {
            char* labels = nullptr;
            char* confidences = nullptr;
            int count = 0;
            icrProcessFieldBmp(image.get(), 0, 2, &labels, &confidences, &count);
            characters += count;
            std::free(labels);
            std::free(confidences);
        }
    }
    state.SetItemsProcessed(characters);
}
BENCHMARK(BM_EngineAlone);

} // namespace
