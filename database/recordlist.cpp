/*
 * Builds the record list of sorted labels by walking the record set from its first row to its end,
 * with one label for each row. For each row, the text of each named identifier column is appended
 * to that row's label, and the row's kRecordNumber column is taken when it holds a LONG. The walk
 * leaves the cursor past the last row. The whole list is then sorted by ListOrderLess.
 */
#include "database/recordlist.h"

#include <algorithm>

#include "common/strings.h"
#include "database/formtable.h"
#include "database/reportsource.h"
#include "database/valuetext.h"
#include "platform/db/recordset.h"
#include "platform/numtext.h"

namespace formdb {

namespace {

// Turns one column value into label text: LONG through FormatInt, double as "%3.2f" (2.5 gives
// "2.50"), strings unchanged, dates through ReportDateText. Any other alternative, null included,
// gives empty text.
std::string LabelText(const db::Value& v)
{
    if (const auto* l = std::get_if<LONG>(&v))
        return FormatInt(*l);
    if (const auto* d = std::get_if<double>(&v))
        return PrintNumber("%3.2f", *d);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* t = std::get_if<COleDateTime>(&v))
        return ReportDateText(*t);
    return {};
}

} // namespace

std::vector<RecordLabel> RecordLabels(db::Recordset& rs, const std::vector<std::string>& identifiers)
{
    std::vector<RecordLabel> labels;
    // An empty set returns at once, without moving the cursor.
    if (rs.RecordCount() == 0)
        return labels;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        RecordLabel entry;
        for (std::size_t k = 0; k < identifiers.size(); ++k) {
            // An empty identifier is never looked up, so it counts as a column that is not there.
            const db::FieldInfo* field = identifiers[k].empty() ? nullptr : rs.FindField(identifiers[k]);
            if (!field)
                continue;
            const std::string text = LabelText(rs.GetFieldValue(field->name));
            // The separator depends on the position k, not on earlier texts. For example, "Ann"
            // and "Lee" in columns 0 and 1 give "Ann : Lee".
            if (!text.empty())
                entry.label += (k > 0 ? " : " : "") + text;
        }
        const db::Value number = rs.GetFieldValue(kRecordNumber);
        // A row whose number is not a LONG keeps recordNumber 0.
        if (const auto* n = std::get_if<LONG>(&number))
            entry.recordNumber = *n;
        labels.push_back(std::move(entry));
    }
    // A stable sort keeps rows with equal labels in record-set order.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const RecordLabel& a, const RecordLabel& b) { return ListOrderLess(a.label, b.label); });
    return labels;
}

} // namespace formdb
