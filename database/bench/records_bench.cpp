// Records of a form's table against its size. Exporting every record by
// number, as the Export Data dialog and -exportdata do: one find per record.
// Saving a scanned copy as a new record, as every unattended run, scanning
// run and automatic save does. Records per second for tables of growing
// size; the rates stay flat while neither reads the whole table. Saving a
// copy with the form's database opened for it and closed after, as a batch
// run does for every copy: that opening reads every row key once. Reading
// every record's values for a chart page.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "database/chartpage.h"
#include "database/formdatabase.h"
#include "database/formtable.h"
#include "database/recordexport.h"
#include "formmodel/formsdoc.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/services/profile.h"

namespace {

void ExportEveryRecord(benchmark::State& state)
{
    const auto rows = static_cast<LONG>(state.range(0));
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ordavo_records_bench_" + std::to_string(::getpid()) + ".mdb");
    std::filesystem::remove(file);
    db::Database database;
    database.Create(file, "");
    database.CreateTable(formdb::kFormTable, {db::Field(formdb::kRecordNumber, db::dbLong, 4),
                                              db::Field("Name", db::dbText, 40), db::Field("Age", db::dbLong, 4)});
    formdb::ExportRequest request;
    request.databaseName = "Bench";
    request.fields = {"Name", "Age"};
    {
        database.BeginTrans();
        auto rs = database.OpenRecordset(formdb::kFormTable);
        for (LONG n = 1; n <= rows; ++n) {
            rs->AddNew();
            rs->SetFieldValue(formdb::kRecordNumber, n);
            rs->SetFieldValue("Name", "Person " + std::to_string(n));
            rs->SetFieldValue("Age", LONG{n % 90});
            rs->Update();
            request.records.push_back(n);
        }
        database.CommitTrans();
    }
    formdb::IndexRecordNumbers(database, formdb::kFormTable);
    auto rs = database.OpenRecordset(formdb::kFormTable);
    for (auto _ : state)
        benchmark::DoNotOptimize(formdb::ExportRecordsText(*rs, request).text);
    state.SetItemsProcessed(state.iterations() * rows);
    database.Close();
    std::filesystem::remove(file);
}
BENCHMARK(ExportEveryRecord)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

CTextBox* AddTextField(CFormsDoc& doc, const char* field, int format)
{
    TextBoxAttributes a;
    a.m_fieldName = field;
    a.m_fieldFormat = format;
    a.m_boxCount = 10;
    a.m_boxCount2 = 0;
    a.m_storeAsText = TRUE;
    a.m_charMask = CM_MIXED_BOXED;
    auto item = std::make_unique<CTextBox>(a, 0);
    CTextBox* raw = item.get();
    doc.m_items.push_back(std::move(item));
    doc.RebuildGroupList();
    return raw;
}

// A private program folder for the run, removed afterwards.
class BenchHome {
public:
    BenchHome()
        : m_path(std::filesystem::temp_directory_path() / ("ordavo_records_bench_home_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        setenv("ORDAVO_HOME", m_path.c_str(), 1);
        SetProfilePath(m_path / "profile.conf");
    }
    ~BenchHome()
    {
        SetProfilePath({});
        unsetenv("ORDAVO_HOME");
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

private:
    std::filesystem::path m_path;
};

// The bench form: a Name and an Age field, its records in its own database
// of a private program folder.
struct BenchForm {
    BenchHome home;
    CFormsDoc doc;
    CTextBox* name;
    CTextBox* age;

    BenchForm()
    {
        doc.m_formTitle = "Bench";
        doc.m_databaseName = "Bench";
        doc.m_databaseMode = TRUE;
        name = AddTextField(doc, "Name", FF_TEXT);
        age = AddTextField(doc, "Age", FF_NUMBER);
    }

    // Opens the form's database through fdb and fills its table with `rows`
    // records; false when it did not open.
    static bool OpenFilled(CFormDatabase& fdb, LONG rows)
    {
        if (!fdb.OpenDatabase(TRUE))
            return false;
        fdb.Database()->Exec(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              std::to_string(rows) +
                              ") INSERT INTO FormDataTable (RecordNumber, Name, Age) "
                              "SELECT i, 'Person ' || i, i % 90 FROM n")
                                 .c_str());
        return true;
    }

    // Saves the values of the copy read as page `page` as a new record;
    // false when it was not stored as the next number after `rows`.
    bool SaveCopy(CFormDatabase& fdb, LONG rows, LONG page)
    {
        name->m_textValue = "Page " + std::to_string(page);
        age->m_textValue = std::to_string(page % 90);
        age->m_longValue = page % 90;
        doc.m_fromScannedPage = TRUE;
        doc.m_newRecord = 1;
        doc.m_recordChanged = 1;
        fdb.OnSaveRecord();
        return !doc.m_recordChanged && doc.m_recordNumber == rows + page;
    }
};

// One save of a read page into a table that already holds range(0) records
// (the form's own database in a private program folder).
void SaveScannedCopy(benchmark::State& state)
{
    const auto rows = static_cast<LONG>(state.range(0));
    BenchForm form;
    CFormDatabase fdb(form.doc);
    // Opened again as a run opens the form's database.
    if (!BenchForm::OpenFilled(fdb, rows) || !fdb.OpenDatabase(TRUE)) {
        state.SkipWithError("the database did not open");
        return;
    }
    LONG page = 0;
    for (auto _ : state)
        if (!form.SaveCopy(fdb, rows, ++page)) {
            state.SkipWithError("the record was not saved as the next number");
            break;
        }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SaveScannedCopy)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One copy saved as a batch run saves it: the form's database opened, the
// page's record stored, the database closed, in a table of range(0) records.
void SaveCopyOpenedForIt(benchmark::State& state)
{
    const auto rows = static_cast<LONG>(state.range(0));
    BenchForm form;
    {
        CFormDatabase fdb(form.doc);
        if (!BenchForm::OpenFilled(fdb, rows)) {
            state.SkipWithError("the database did not open");
            return;
        }
    }
    LONG page = 0;
    for (auto _ : state) {
        CFormDatabase fdb(form.doc);
        if (!fdb.OpenDatabase(TRUE)) {
            state.SkipWithError("the database did not open again");
            break;
        }
        if (!form.SaveCopy(fdb, rows, ++page)) {
            state.SkipWithError("the record was not saved as the next number");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SaveCopyOpenedForIt)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The chart page of one X and one Y column over range(0) records.
void WriteChartOfEveryRecord(benchmark::State& state)
{
    const auto rows = static_cast<LONG>(state.range(0));
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ordavo_records_bench_chart_" + std::to_string(::getpid()));
    std::filesystem::remove(file.string() + ".mdb");
    db::Database database;
    database.Create(file.string() + ".mdb", "");
    database.CreateTable(formdb::kFormTable, {db::Field(formdb::kRecordNumber, db::dbLong, 4),
                                              db::Field("Name", db::dbText, 40), db::Field("Age", db::dbLong, 4),
                                              db::Field("Weight", db::dbDouble, 8)});
    database.Exec(("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                   ") INSERT INTO FormDataTable (RecordNumber, Name, Age, Weight) "
                   "SELECT i, 'Person ' || i, i % 90, i * 0.5 FROM n")
                      .c_str());
    auto rs = database.OpenRecordset(formdb::kFormTable);
    const std::string page = file.string() + ".htm";
    for (auto _ : state)
        benchmark::DoNotOptimize(formdb::WriteChartFile(page, *rs, {"Age"}, {"Weight"}, formdb::ChartSettings{}));
    state.SetItemsProcessed(state.iterations() * rows);
    rs.reset();
    database.Close();
    std::filesystem::remove(file.string() + ".mdb");
    std::filesystem::remove(page);
}
BENCHMARK(WriteChartOfEveryRecord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
