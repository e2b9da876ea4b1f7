// Filling the record list of the Export Data and Print Record dialogs for
// tables of growing size, as choosing a form does: records per second. The
// rate stays flat while the list takes its entries in one insertion. Needs a
// display (run under Xvfb).
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "common/programfolder.h"
#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "records/exportdatadlg.h"
#include "testsupport/benchgui.h"
#include "testsupport/pagekit.h"

namespace {

class NoPassword : public DatabasePasswordPrompt {
public:
    std::optional<std::string> AskPassword(bool) override { return std::nullopt; }
};

// A program folder holding the kit's sample form, saved as "Bench", whose
// database has rows records.
std::filesystem::path MakeForm(LONG rows)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("ordavo_recordlist_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    ::setenv("ORDAVO_HOME", home.c_str(), 1);
    const std::unique_ptr<CFormsDoc> doc = pagekit::MakeSampleForm();
    doc->m_databaseName = "Bench";
    std::filesystem::create_directories(PathFromText(FormFolder()));
    doc->SaveFile(JoinPath(FormFolder(), "Bench.crf"));
    CFormDatabase form(*doc);
    form.CreateUserDatabase();
    db::Database database;
    database.Open(*form.DatabasePath(), "");
    database.BeginTrans();
    auto rs = database.OpenRecordset("FormDataTable");
    for (LONG n = 1; n <= rows; ++n) {
        rs->AddNew();
        rs->SetFieldValue("RecordNumber", n);
        rs->Update();
    }
    database.CommitTrans();
    return home;
}

void FillRecordList(benchmark::State& state)
{
    ordavo_test::StartBenchGui(ORDAVO_SOURCE_DIR);
    const auto rows = static_cast<LONG>(state.range(0));
    const std::filesystem::path home = MakeForm(rows);
    NoPassword prompt;
    {
        CExportData dialog(nullptr, prompt);
        for (auto _ : state)
            dialog.FillRecordList();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    std::filesystem::remove_all(home);
}
BENCHMARK(FillRecordList)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
