// Filling the record list of the Export Data and Print Record dialogs for
// tables of growing size, as choosing a form does: records per second. The
// rate stays flat while the list takes its entries in one insertion. Needs a
// display (run under Xvfb).
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include "common/programfolder.h"
#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "records/exportdatadlg.h"

namespace {

class NoPassword : public DatabasePasswordPrompt {
public:
    std::optional<std::string> AskPassword(bool) override { return std::nullopt; }
};

bool StartGui()
{
    static const bool started = [] {
        static char name[] = "recordlist_bench";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return started;
}

// A program folder holding the form "Bench" whose database has rows records.
std::filesystem::path MakeForm(LONG rows)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("ordavo_recordlist_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    ::setenv("ORDAVO_HOME", home.c_str(), 1);
    CFormsDoc doc;
    doc.PrepareBlankForm();
    doc.m_databaseName = "Bench";
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "Name";
    t.m_fieldFormat = FF_TEXT;
    t.m_x = 1;
    t.m_y = 2;
    doc.AddTextBox(t, 1);
    std::filesystem::create_directories(PathFromText(FormFolder()));
    doc.SaveFile(JoinPath(FormFolder(), "Bench.crf"));
    CFormDatabase form(doc);
    form.CreateUserDatabase();
    db::Database database;
    database.Open(*form.DatabasePath(), "");
    database.BeginTrans();
    auto rs = database.OpenRecordset("FormDataTable");
    for (LONG n = 1; n <= rows; ++n) {
        rs->AddNew();
        rs->SetFieldValue("RecordNumber", n);
        rs->SetFieldValue("Name", "Person " + std::to_string(n));
        rs->Update();
    }
    database.CommitTrans();
    return home;
}

void FillRecordList(benchmark::State& state)
{
    if (!StartGui()) {
        state.SkipWithError("no display");
        return;
    }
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
