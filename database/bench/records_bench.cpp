// Exporting every record of a form's table by number, as the Export Data
// dialog and -exportdata do: one find per record. Records per second for
// tables of growing size; the rate stays flat while finds do not read the
// whole table.
#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "database/formtable.h"
#include "database/recordexport.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"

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

} // namespace
