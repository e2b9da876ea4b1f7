// One filled 300-dpi letter page from its file to item values, on one core:
// 150 digit cells in ten fields, a group of 20 check boxes and one Code 128
// barcode, read by the hand-print engine. Reports the milliseconds of a page
// and the share of each step: decode (the TIFF file), prepare (two colours,
// resolution), registration, identification (the form folder's forms), cells,
// check boxes and barcodes (the items of the form by class), with the page's
// form alone in the form folder, with 30 other forms before it and with 30
// after it (tried for a longer form-ID box once the page is claimed). The page is
// drawn by the page kit, so run it under a display (xvfb-run).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "formmodel/formsdoc.h"
#include "imaging/library/rasterimage.h"
#include "platform/services/messagebox.h"
#include "platform/services/profile.h"
#include "testsupport/benchgui.h"
#include "testsupport/pagekit.h"
#include "workflow/pageroad.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFields = 10;
constexpr int kCellsPerField = 15;
constexpr int kCheckBoxes = 20;

std::unique_ptr<CFormsDoc> MakeLetterForm(const std::string& formId)
{
    auto doc = pagekit::MakeMarkedForm(8500, 11000, 1, formId);
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_title = "";
    t.m_engineMask = 1;
    t.m_cellWidth = 0.3;
    t.m_cellHeight = 0.4;
    t.m_cellGap = 0.08;
    t.m_x = 0.8;
    t.m_charMask = CM_DIGITS_BOXED;
    t.m_fieldFormat = FF_NUMBER;
    t.m_boxCount = kCellsPerField;
    for (int f = 0; f < kFields; ++f) {
        t.m_fieldName = "Digits" + std::to_string(f + 1);
        t.m_y = 1.3 + 0.6 * f;
        doc->AddTextBox(t, 1);
    }
    CheckBoxAttributes c;
    c.m_titleFont = c.m_labelFont = DefaultTextFont();
    c.m_fieldName = "Answers";
    std::string labels;
    for (int i = 0; i < kCheckBoxes; ++i)
        labels += (i ? ";" : "") + std::string("Q") + std::to_string(i + 1);
    c.m_labels = labels;
    c.m_labelPosition = LABEL_RIGHT;
    c.m_x = 0.8;
    c.m_y = 7.5;
    c.m_boxWidth = c.m_boxHeight = 0.2;
    c.m_spacing = 0.4;
    c.m_lineWidth = 20;
    c.m_boxesPerLine = 5;
    c.m_engineMask = 1;
    doc->AddCheckBox(c, 1);
    pagekit::AddCodeBox(*doc, 9.4);
    return doc;
}

// A program folder with the form, other forms of the same layout that are
// tried before it (after it, for a negative count), and the engine's sets;
// and the filled page as a Group 4 TIFF file.
struct Workspace {
    fs::path root = fs::temp_directory_path() / "ordavo_pageroad_bench";
    fs::path page = root / "page.tif";

    explicit Workspace(int otherForms)
    {
        fs::remove_all(root);
        fs::create_directories(root / "home" / "Forms");
        fs::create_directories(root / "home" / "charSets");
        setenv("ORDAVO_HOME", (root / "home").c_str(), 1);
        SetProfilePath(root / "profile.conf");
        SetUnattended(true);
        for (const char* name : {"digit", "lower", "upper", "mixed"})
            for (const char* ext : {".evt", ".set", ".wts"})
                fs::copy_file(fs::path(ORDAVO_SOURCE_DIR) / "data" / "charSets" / (std::string(name) + ext),
                              root / "home" / "charSets" / (std::string(name) + ext));
        const char* prefix = otherForms < 0 ? "zother" : "another";
        for (int i = 0; i < std::abs(otherForms); ++i)
            MakeLetterForm(std::to_string(1000 + i))
                ->SaveFile((root / "home" / "Forms" / (prefix + std::to_string(i) + ".crf")).string());
        auto form = MakeLetterForm("0042");
        form->SaveFile((root / "home" / "Forms" / "letter.crf").string());
        auto printed = pagekit::SyntheticPage::Render(*form, 1, 300, 192);
        for (int f = 0; f < kFields; ++f)
            if (auto* box = dynamic_cast<const CTextBox*>(form->FindItem("Digits" + std::to_string(f + 1))))
                for (int cell = 0; cell < kCellsPerField; ++cell)
                    printed->WriteCharacter(*box, cell, pagekit::GlyphImage::Digit((f + cell) % 10));
        // One answer of the group, as a single-selection group expects.
        if (auto* answers = dynamic_cast<const CCheckBox*>(form->FindItem("Answers")))
            printed->TickCheckBox(*answers, 7);
        if (auto* code = dynamic_cast<const CBarCodeBox*>(form->FindItem("Code")))
            printed->PlaceBarcode({code->m_x + 0.2, code->m_y + 0.1, code->m_x + code->m_width - 0.2,
                                   code->m_y + code->m_height - 0.1},
                                  20, "ORD-0042");
        pagekit::ScanSettings scan;
        scan.angleDegrees = 1.5;
        scan.noise = 0.002;
        scan.seed = 7;
        auto image = printed->Scan(scan);
        pagekit::SavePage(*image, page, RASTER_FORMAT_TIF);
    }
    ~Workspace()
    {
        SetProfilePath({});
        fs::remove_all(root);
    }
};

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_PageRoad(benchmark::State& state)
{
    ordavo_test::StartBenchGui(ORDAVO_SOURCE_DIR);
    Workspace work(static_cast<int>(state.range(0)));
    workflow::PageRoad road;
    workflow::DirectFormHost host(false);
    workflow::PreselectedResolution resolution;
    workflow::LoadEngineCharSets();
    std::map<std::string, double> ms;
    long pages = 0, identified = 0;

    for (auto _ : state) {
        auto t0 = Clock::now();
        auto image = workflow::LoadPageImage(work.page, 0);
        auto t1 = Clock::now();
        workflow::PreparePage(*image, resolution);
        auto t2 = Clock::now();
        CFormImageProcessor processor;
        processor.SetIdentification(nullptr);
        processor.FindRegistrationMarks(image.get());
        auto t3 = Clock::now();
        const bool ok = road.Identification().IdentifyForm(processor, *image) != FALSE;
        processor.m_identified = ok ? TRUE : FALSE;
        auto t4 = Clock::now();
        ms["decode"] += Ms(t1 - t0);
        ms["prepare"] += Ms(t2 - t1);
        ms["registration"] += Ms(t3 - t2);
        ms["identification"] += Ms(t4 - t3);
        ++pages;
        if (!ok)
            continue;
        ++identified;
        workflow::OpenForm* form = host.FormFor(processor);
        if (!form)
            continue;
        CFormsDoc& doc = form->Doc();
        std::fill(doc.m_pageProcessed.begin(), doc.m_pageProcessed.end(), 0);
        double originX = 0, originY = 0;
        doc.GetRegMarkPos("TopLeft1", &originX, &originY);
        CFormProcessing& processing = form->Processing();
        for (CFormItem* item : processing.PageItems(1)) {
            int cells = 0, misses = 0;
            const auto s = Clock::now();
            processing.ProcessItemImage(item, processor, originX, originY, &cells, &misses);
            const double took = Ms(Clock::now() - s);
            if (dynamic_cast<CTextBox*>(item))
                ms["cells"] += took;
            else if (dynamic_cast<CCheckBox*>(item))
                ms["check boxes"] += took;
            else if (dynamic_cast<CBarCodeBox*>(item))
                ms["barcodes"] += took;
            else
                ms["other items"] += took;
        }
    }
    double total = 0;
    for (const auto& [step, sum] : ms)
        total += sum;
    state.counters["ms_per_page"] = pages ? total / static_cast<double>(pages) : 0;
    state.counters["identified_share"] = pages ? static_cast<double>(identified) / static_cast<double>(pages) : 0;
    for (const auto& [step, sum] : ms)
        state.counters["share_" + step] = total > 0 ? sum / total : 0;
}
// The argument: forms of the folder tried before the page's own (negative:
// listed after it).
BENCHMARK(BM_PageRoad)->Arg(0)->Arg(30)->Arg(-30)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

} // namespace
