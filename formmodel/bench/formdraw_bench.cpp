// Drawing a letter form of 1,000 one-cell text boxes (40 rows of 25) into a
// memory bitmap through the page renderer, the same item drawing as the
// designer's and the record window's repaints: at 96 pixels per inch, as on a
// screen, and at 300, as a synthetic page. Run it under a display (xvfb-run).
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "formmodel/formsdoc.h"
#include "formmodel/pagerender.h"
#include "formmodel/textbox.h"
#include "platform/services/messagebox.h"
#include "testsupport/benchgui.h"
#include "testsupport/pagekit.h"

namespace {

constexpr int kRows = 40;
constexpr int kColumns = 25;

std::unique_ptr<CFormsDoc> MakeThousandBoxForm()
{
    auto doc = pagekit::MakeMarkedForm(8500, 11000, 1, "0777");
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_title = "";
    t.m_engineMask = 1;
    t.m_boxCount = 1;
    t.m_cellWidth = 0.2;
    t.m_cellHeight = 0.18;
    t.m_cellGap = 0.05;
    t.m_charMask = CM_DIGITS_BOXED;
    t.m_fieldFormat = FF_NUMBER;
    int n = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            t.m_x = 0.6 + c * 0.29;
            t.m_y = 1.0 + r * 0.235;
            t.m_fieldName = "F" + std::to_string(++n);
            doc->AddTextBox(t, 1);
        }
    return doc;
}

void DrawThousandBoxes(benchmark::State& state)
{
    SetUnattended(true);
    ordavo_test::StartBenchGui(ORDAVO_SOURCE_DIR);
    const auto doc = MakeThousandBoxForm();
    std::vector<CFormItem*> items;
    for (const auto& item : doc->m_items)
        items.push_back(item.get());
    const int dpi = static_cast<int>(state.range(0));
    for (auto _ : state) {
        FormDrawContext ctx = doc->MakeDrawContext();
        GlobalHandle page = RenderPage(items, PageGeometry{}, ctx, 1, dpi);
        if (!page)
            state.SkipWithError("the page was not drawn");
        benchmark::DoNotOptimize(page);
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(DrawThousandBoxes)->Arg(96)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
