// A form document with a database part in a private program folder, and
// small makers for its data items.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "common/programfolder.h"
#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "testsupport/testfolder.h"

// Gives each test a CFormsDoc in database mode named People, with a CFormDatabase bound to it.
// Tests add items with Text, Check or Add before calling Open or CreateUserDatabase, because the
// table's columns come from those items.
class FormDbTest : public ProgramFolderTest {
protected:
    FormDbTest()
    {
        doc.m_formTitle = "People";
        doc.m_databaseName = "People";
        doc.m_databaseMode = TRUE;
    }

    // Text boxes made here are stored as text, use mixed boxed characters and have no second box
    // count. A test therefore passes only the field, type, box count and group, or edits the
    // returned pointer afterwards.
    CTextBox* Text(const std::string& field, int type, int boxes = 10, const std::string& group = {})
    {
        TextBoxAttributes a;
        a.m_fieldName = field;
        a.m_fieldFormat = type;
        a.m_boxCount = boxes;
        a.m_boxCount2 = 0;
        a.m_storeAsText = TRUE;
        a.m_charMask = CM_MIXED_BOXED;
        return Add(std::make_unique<CTextBox>(a, 0), group);
    }
    CCheckBox* Check(const std::string& field, const std::string& labels, bool multiple = false,
                     const std::string& group = {})
    {
        CheckBoxAttributes a;
        a.m_fieldName = field;
        a.m_labels = labels;
        a.m_multipleSelection = multiple;
        a.m_storeAsText = TRUE;
        return Add(std::make_unique<CCheckBox>(a, 0), group);
    }
    template <class T>
    T* Add(std::unique_ptr<T> item, const std::string& group = {})
    {
        T* raw = item.get();
        raw->m_groupName = group;
        doc.m_items.push_back(std::move(item));
        doc.RebuildGroupList();
        return raw;
    }

    // Database files sit in the Databases folder under the test's home with an .mdb extension, so
    // DbFile("Clients") names Clients.mdb beside People.mdb.
    std::filesystem::path DbFile(const char* name = "People") const
    {
        return Home("Databases") / (std::string(name) + ".mdb");
    }
    // Every row of the form's table in record-number order, by column name.
    std::vector<std::map<std::string, db::Value>> Rows(const std::string& password = {}) const
    {
        // Opens its own connection, separate from fdb, so it reads what the file holds. Tests
        // expect a wrong password to throw db::Error.
        db::Database d;
        d.Open(DbFile(), password);
        auto rs = d.OpenRecordset("FormDataTable", "RecordNumber");
        std::vector<std::map<std::string, db::Value>> rows;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            auto& row = rows.emplace_back();
            for (const auto& f : rs->Fields())
                row[f.name] = rs->GetFieldValue(f.name);
        }
        return rows;
    }
    // Opens the database (made when missing) with the first record loaded.
    void Open()
    {
        ASSERT_TRUE(fdb.OpenDatabase(FALSE)) << testing::PrintToString(m_messages.Texts());
    }
    // Stores typed values as record number n through the record set.
    void Store(LONG n, const std::map<std::string, db::Value>& values)
    {
        // Needs Open to have succeeded first, because it writes through fdb's record set. It sets
        // only RecordNumber and the columns named in values.
        db::Recordset& rs = *fdb.Recordset();
        rs.AddNew();
        rs.SetFieldValue("RecordNumber", n);
        for (const auto& [k, v] : values)
            rs.SetFieldValue(k, v);
        rs.Update();
    }

    CFormsDoc doc;
    CFormDatabase fdb{doc};
};

// Renders a cell as text for comparisons. It gives markers for a missing column, a null and any
// other variant alternative. Numbers go through std::to_string, so a double 12.5 reads
// "12.500000", and dates appear in the stored text form.
inline std::string TextIn(const std::map<std::string, db::Value>& row, const std::string& column)
{
    const auto it = row.find(column);
    if (it == row.end())
        return "<no column>";
    if (db::IsNull(it->second))
        return "<null>";
    if (const auto* s = std::get_if<std::string>(&it->second))
        return *s;
    if (const auto* l = std::get_if<LONG>(&it->second))
        return std::to_string(*l);
    if (const auto* d = std::get_if<double>(&it->second))
        return std::to_string(*d);
    if (const auto* t = std::get_if<COleDateTime>(&it->second))
        return db::DateToStoredText(*t);
    return "<bytes>";
}
