// A temporary folder and a small table for the database layer's tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "testsupport/testfolder.h"

class DbTest : public testing::Test {
protected:
    // People(Number INTEGER, Name TEXT(10), Notes LONGTEXT, Born DATETIME,
    // Amount DOUBLE, Photo LONGBINARY BLOB) with the given numbers and names.
    void MakePeople(db::Database& d, const std::vector<std::pair<LONG, std::string>>& rows)
    {
        d.CreateTable("People", {db::Field("Number", db::dbLong, 4),
                                 db::Field("Name", db::dbText, 10),
                                 db::Field("Notes", db::dbMemo, 0),
                                 db::Field("Born", db::dbDate, 8),
                                 db::Field("Amount", db::dbDouble, 8),
                                 db::Field("Photo", db::dbLongBinary, 0)});
        auto rs = d.OpenRecordset("People");
        for (const auto& [n, name] : rows) {
            rs->AddNew();
            rs->SetFieldValue("Number", n);
            rs->SetFieldValue("Name", name);
            rs->Update();
        }
    }

    std::filesystem::path File(const char* name = "test.mdb") const { return m_tmp / name; }

    TempFolder m_tmp;
};

inline LONG NumberOf(const db::Recordset& rs)
{
    return std::get<LONG>(rs.GetFieldValue("Number"));
}
