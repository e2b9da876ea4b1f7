/*
 * Turns a form's data items into the columns of its database table and checks a column list before
 * a table is made from it. FormTableFields and ColumnItems walk the items in the same order,
 * first-group members and then ungrouped items that are not form-ID boxes, and both send each item
 * through AddItemFields, so the names ColumnItems pairs with items are the names of the table's
 * columns. Text columns copy the properties of TextFieldDescription through TextColumn and
 * MemoColumn. IndexRecordNumbers and TableLayoutProblems work on a column list or table once it
 * exists.
 */
#include "database/formtable.h"

#include <algorithm>

#include "database/delimitedtext.h"
#include "formmodel/formsdoc.h"
#include "platform/cp1252.h"
#include "platform/db/database.h"

namespace formdb {

// Name and size are left unset here; TextColumn fills them in for each column, so every text and
// memo column is optional and may hold an empty text.
db::FieldInfo TextFieldDescription()
{
    db::FieldInfo f;
    f.type = db::dbText;
    f.attributes = db::dbVariableField | db::dbUpdatableField;
    f.required = false;
    f.allowZeroLength = true;
    return f;
}

std::vector<db::FieldInfo> FormTableFields(const CFormsDoc& doc)
{
    // RecordNumber is always first, so TableLayoutProblems finds it at index 0; RecordGUID, when
    // asked for, is second and fills itself through its default.
    std::vector<db::FieldInfo> fields{db::Field(kRecordNumber, db::dbLong, 4)};
    if (doc.m_createGuids) {
        db::FieldInfo guid = db::Field(kRecordGuid, db::dbGUID, 16);
        guid.attributes = db::dbSystemField;
        guid.required = true;
        guid.defaultValue = "GenGUID()";
        fields.push_back(guid);
    }
    const db::FieldInfo text = TextFieldDescription();
    // Only the first group's members add columns here, and the loop below skips every item with a
    // group, so members of any other group add none.
    if (!doc.m_groups.empty())
        for (const CFormItem* member : doc.m_groups.front()->m_members)
            AddItemFields(*member, text, fields);
    for (const auto& item : doc.m_items)
        if (!item->HasGroup() && !IsFormIdItem(item.get()))
            AddItemFields(*item, text, fields);
    return fields;
}

std::vector<std::pair<std::string, CFormItem*>> ColumnItems(const CFormsDoc& doc)
{
    std::vector<std::pair<std::string, CFormItem*>> columns;
    const db::FieldInfo text = TextFieldDescription();
    // Each item's columns are built into a scratch list only for their names, so a barcode box
    // gives three pairs and an item of another kind gives none; RecordNumber and RecordGUID have
    // no item and are not listed.
    auto add = [&](CFormItem* item) {
        std::vector<db::FieldInfo> fields;
        AddItemFields(*item, text, fields);
        for (db::FieldInfo& f : fields)
            columns.emplace_back(std::move(f.name), item);
    };
    if (!doc.m_groups.empty())
        for (CFormItem* member : doc.m_groups.front()->m_members)
            add(member);
    for (const auto& item : doc.m_items)
        if (!item->HasGroup() && !IsFormIdItem(item.get()))
            add(item.get());
    return columns;
}

// Only a table that has a RecordNumber column is indexed. Any engine error, from reading the
// fields or from making the index, is dropped, which is why the function can be noexcept.
void IndexRecordNumbers(db::Database& database, const std::string& table) noexcept
{
    try {
        for (const db::FieldInfo& field : database.TableFields(table))
            if (field.name == kRecordNumber) {
                database.IndexColumn(table, kRecordNumber);
                return;
            }
    } catch (const db::Error&) {
        // Finds still work, only slower.
    }
}

std::string TableLayoutProblems(const std::vector<db::FieldInfo>& fields)
{
    // The columns every record has come first.
    std::size_t fixed = fields.empty() || fields[0].name != kRecordNumber ? 0 : 1;
    if (fixed && fields.size() > 1 && fields[1].name == kRecordGuid && fields[1].type == db::dbGUID)
        fixed = 2;
    std::string problems;
    for (std::size_t i = fixed; i < fields.size(); ++i) {
        const std::string& name = fields[i].name;
        if (name.empty()) {
            problems += "\n  a field has no name";
            continue;
        }
        // A search ends a bracketed column name at its first ']'.
        if (name.find(']') != std::string::npos)
            problems += "\n  \"" + name + "\" holds a \"]\", which Find Record cannot search for";
        // The first line of exported records, which an import skips.
        if (Cp1252EqualNoCase(name, kDatabaseNameKey))
            problems += "\n  \"" + name + "\" is named like the line \"" + kDatabaseNameKey +
                        "\" that heads exported records";
        // A name is compared with every earlier one, letter case ignored, and only the first clash
        // is reported; three fields named "Name" give two messages, each against the first.
        for (std::size_t j = 0; j < i; ++j) {
            if (!Cp1252EqualNoCase(fields[j].name, name))
                continue;
            // A fixed column is only ever the earlier name, so a field colliding with it is always
            // the one reported.
            if (j < fixed)
                problems += "\n  \"" + name + "\" is named like the column \"" + fields[j].name + "\" every record has";
            else if (fields[j].name == name)
                problems += "\n  two fields are named \"" + name + "\"";
            else
                problems += "\n  \"" + fields[j].name + "\" and \"" + name + "\" differ only in letter case";
            break;
        }
    }
    if (problems.empty())
        return {};
    return "The form's database table cannot be made from these fields:" + problems +
           "\n\nPlease give each field a name of its own.";
}

} // namespace formdb

namespace {

// Text with text item properties, of the given size.
db::FieldInfo TextColumn(const db::FieldInfo& textField, std::string name, long size)
{
    db::FieldInfo f = textField;
    f.name = std::move(name);
    f.type = db::dbText;
    f.size = size;
    return f;
}

db::FieldInfo MemoColumn(const db::FieldInfo& textField, std::string name)
{
    db::FieldInfo f = TextColumn(textField, std::move(name), 0);
    f.type = db::dbMemo;
    return f;
}

} // namespace

void AddItemFields(const CFormItem& item, const db::FieldInfo& textField, std::vector<db::FieldInfo>& tableDef)
{
    if (const auto* c = dynamic_cast<const CCheckBox*>(&item)) {
        // With multiple selection, the length is the whole label text, separators included;
        // otherwise it is the longest single label. Labels "Yes;No" with single selection give 3,
        // so a check box stored as text gets a 255-character column.
        std::size_t length = c->m_labels.size();
        if (!c->m_multipleSelection) {
            length = 0;
            for (const std::string& label : SplitTokens(c->m_labels, ";"))
                length = std::max(length, label.size());
        }
        const std::string name = WithoutBlanks(c->m_fieldName);
        tableDef.push_back(c->m_storeAsText && length < 254 ? TextColumn(textField, name, 255)
                                                            : MemoColumn(textField, name));
        return;
    }
    // Image and barcode columns take the item's m_name as it stands, not the field name without
    // blanks used for the other kinds.
    if (dynamic_cast<const CImageBox*>(&item)) {
        tableDef.push_back(db::Field(item.m_name, db::dbLongBinary, 0));
        return;
    }
    if (dynamic_cast<const CBarCodeBox*>(&item)) {
        tableDef.push_back(db::Field(item.m_name, db::dbLongBinary, 0));
        tableDef.push_back(TextColumn(textField, item.m_name + "_Code", 0));
        tableDef.push_back(TextColumn(textField, item.m_name + "_Type", 0));
        return;
    }
    const auto* t = dynamic_cast<const CTextBox*>(&item);
    if (!t)
        return;
    const std::string name = WithoutBlanks(t->m_fieldName);
    const long boxes = t->m_boxCount;
    switch (t->m_fieldFormat) {
    case FF_TEXT: case FF_EMAIL_FIXED: case FF_EMAIL: case FF_SPECIFIED: {
        // The lines of a field are read into one value, which must fit the
        // column too. Room is kept for a blank between lines: free lines are
        // joined so, and so were boxed lines in records read before they were
        // joined by position; a form's column kind stays as it was.
        const long long perLine = static_cast<long long>(t->m_boxCount) + t->m_boxCount2 +
                                  (t->m_fieldFormat == FF_EMAIL_FIXED ? 5 : 0);
        const long long lines = t->m_fieldFormat == FF_EMAIL_FIXED ? 1 : std::max(t->m_lineCount, 1);
        const long long cells = perLine * lines + (lines - 1);
        tableDef.push_back(!t->IsUnlimitedLength() && t->m_storeAsText && cells < 254
                               ? TextColumn(textField, name, 255)
                               : MemoColumn(textField, name));
        break;
    }
    case FF_NUMBER: tableDef.push_back(db::Field(name, db::dbLong, 4)); break;
    case FF_DATE_US: case FF_DATE_EURO: case FF_TIME: case FF_DATE_US_LONG: case FF_DATE_EURO_LONG:
        tableDef.push_back(db::Field(name, db::dbDate, 8));
        break;
    case FF_FLOAT_1: case FF_FLOAT_2: case FF_DOLLARS_US: case FF_DOLLARS_CENTS_US: case FF_DOLLARS_EURO:
    case FF_DOLLARS_CENTS_EURO: case FF_FLOAT:
        tableDef.push_back(db::Field(name, db::dbDouble, 8));
        break;
    // These sizes are the box count plus a fixed extra; FF_PHONE is always 255, and any format not
    // listed adds no column.
    case FF_FRACTION_1: case FF_FRACTION_2: tableDef.push_back(TextColumn(textField, name, boxes + 4)); break;
    case FF_PHONE_US: case FF_ZIP_US: case FF_ZIP4_US: case FF_SOCIAL_SECURITY:
        tableDef.push_back(TextColumn(textField, name, boxes + 2));
        break;
    case FF_PHONE: tableDef.push_back(TextColumn(textField, name, 255)); break;
    default: break;
    }
}
