// The -batchprocess job over filled 300-dpi pages of the page kit: pages per
// minute, the peak resident memory of the run, and the resident memory after
// the 100th and after the last page (a run of many pages must not grow). The
// pages are drawn by the page kit, so run it under a display (xvfb-run).
// The job runs in this process, through the same function as the program's.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/batchprocess.h"
#include "formmodel/formsdoc.h"
#include "imaging/library/rasterimage.h"
#include "platform/services/messagebox.h"
#include "platform/services/profile.h"
#include "processing/programrecognisers.h"
#include "testsupport/benchgui.h"
#include "testsupport/pagekit.h"

namespace fs = std::filesystem;

namespace {

// Kilobytes of the process's resident memory now (VmRSS) or at its peak (VmHWM).
long MemoryKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size() + 1);
    return 0;
}

// A program folder with the road form and the engine's sets, and a folder of
// count page files: distinct filled pages, written again under new names.
struct Workspace {
    fs::path root = fs::temp_directory_path() / "ordavo_batch_bench";
    fs::path pages = root / "pages";

    explicit Workspace(int count)
    {
        fs::remove_all(root);
        fs::create_directories(root / "home" / "Forms");
        fs::create_directories(root / "home" / "charSets");
        fs::create_directories(pages / "batch");
        setenv("ORDAVO_HOME", (root / "home").c_str(), 1);
        SetProfilePath(root / "profile.conf");
        SetUnattended(true);
        // The engine's sets and the classifiers', as the program folder has them.
        fs::copy(fs::path(ORDAVO_SOURCE_DIR) / "data" / "charSets", root / "home" / "charSets",
                 fs::copy_options::recursive);
        auto form = pagekit::MakeRoadForm("0042");
        form->m_formTitle = "Road";
        form->m_databaseName = "Road";
        form->SaveFile((root / "home" / "Forms" / "road.crf").string());
        constexpr int kDistinct = 8;
        for (int i = 0; i < kDistinct; ++i) {
            auto printed = pagekit::SyntheticPage::Render(*form, 1, 300, 192);
            const std::string digits = std::to_string(10000 + 1111 * i).substr(0, 5);
            if (auto* box = dynamic_cast<const CTextBox*>(form->FindItem("Digits")))
                for (std::size_t c = 0; c < digits.size(); ++c)
                    printed->WriteCharacter(*box, static_cast<int>(c), pagekit::GlyphImage::Digit(digits[c] - '0'));
            pagekit::ScanSettings scan;
            scan.angleDegrees = 1.0;
            scan.seed = static_cast<std::uint32_t>(i + 1);
            auto image = printed->Scan(scan);
            pagekit::SavePage(*image, pages / ("distinct" + std::to_string(i) + ".tif"), RASTER_FORMAT_TIF);
        }
        for (int n = 0; n < count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "page%05d.tif", n);
            fs::copy_file(pages / ("distinct" + std::to_string(n % kDistinct) + ".tif"), pages / "batch" / name,
                          fs::copy_options::overwrite_existing);
        }
    }
    ~Workspace()
    {
        SetProfilePath({});
        fs::remove_all(root);
    }
};

void BM_BatchProcess(benchmark::State& state)
{
    ordavo_test::StartBenchGui(ORDAVO_SOURCE_DIR);
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Workspace work(count);
        // The recognisers the program reads its pages with, start-up sets loaded.
        processing::ProgramRecognisers recognisers;
        recognisers.LoadStartupSets();
        CBatchProcessor job(&recognisers.Get(), nullptr, {});
        job.Begin();
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(work.pages / "batch"))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        state.ResumeTiming();

        long after100 = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            job.FindFilesAndProcess(files[i].string());
            if (i + 1 == 100)
                after100 = MemoryKb("VmRSS:");
        }
        job.End();

        state.PauseTiming();
        state.counters["pages_stored"] = job.PagesStored();
        state.counters["rss_after_100_kb"] = static_cast<double>(after100);
        state.counters["rss_after_last_kb"] = static_cast<double>(MemoryKb("VmRSS:"));
        state.counters["peak_rss_kb"] = static_cast<double>(MemoryKb("VmHWM:"));
        state.counters["pages_per_minute"] =
            benchmark::Counter(static_cast<double>(count) * 60.0, benchmark::Counter::kIsRate);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BatchProcess)->Arg(200)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
