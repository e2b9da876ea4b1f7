// One processed form as a table of the scan report.
#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/services/messagebox.h"

// Converts each image name to a path and passes the paths, with saved unchanged, to the path
// overload.
BOOL CFormDatabase::WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::string>& imageNames, BOOL saved)
{
    std::vector<std::filesystem::path> paths;
    for (const std::string& name : imageNames)
        paths.push_back(PathFromText(name));
    return WriteRecordHtml(writer, paths, saved);
}

BOOL CFormDatabase::WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::filesystem::path>& imagePaths,
                                    BOOL saved)
{
    const std::string& title = m_doc.m_formTitle;
    const std::string formFile = title + ".crf";
    const HtmlFragment caption = HtmlFragment("FormName: ") +
                                 HtmlCommandLink("Open Database", {formFile}, HtmlFragment(title)) +
                                 HtmlFragment::Markup("\n");
    // The caption, header, scan-time and image rows are all written before the record set is
    // checked.
    writer.BeginTable("center", caption);
    writer.WriteRow(true, false, HtmlTexts({"Field Name", "Field Value", "Recognition Confidence"}), 0);
    writer.WriteRow(false, false, HtmlTexts({"ScanTime", COleDateTime::Now().Format("%c"), "N/A"}), 0);
    for (const std::filesystem::path& path : imagePaths)
        writer.WriteRow(false, false, {"ImageFile", HtmlFileCommandLink("Open Image", path, HtmlPathText(path)), "N/A"},
                        0);
    // Without an open record set, a message is shown and FALSE is returned.
    if (!m_recordset) {
        ShowMessage("Database not open", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    std::vector<ReportRow> rows;
    // With saved set and stored rows present, the stored rows are reported; otherwise rows are
    // built from RowsToSave through ReportRowOf.
    if (saved && m_savedRows)
        rows = *m_savedRows;
    else
        for (const std::vector<CFormItem*>& items : RowsToSave())
            rows.push_back(ReportRowOf(items));
    for (const ReportRow& row : rows) {
        const std::string number = std::to_string(row.number);
        // A saved row links to a find of its record number in the form file, and an unsaved row
        // shows a placeholder text.
        const HtmlFragment cell =
            saved ? HtmlCommandLink("Find Record", {formFile, "RecordNumber", number}, HtmlFragment(number))
                  : HtmlFragment("Not Saved Yet");
        writer.WriteRow(false, false, {"RecordNumber", cell, "N/A"}, 0);
        // An empty value is written as a single blank so that its cell still has content.
        for (const auto& [name, value, confidence] : row.fields)
            writer.WriteRow(false, false, HtmlTexts({name, value.empty() ? " " : value, confidence}), 0);
    }
    writer.EndTable("center");
    return TRUE;
}

// Items without a confidence text (texts, lines, boxes) are not shown.
CFormDatabase::ReportRow CFormDatabase::ReportRowOf(const std::vector<CFormItem*>& items) const
{
    ReportRow row;
    // Every row takes the document's current record number, whatever the items hold.
    row.number = m_doc.m_recordNumber;
    for (const CFormItem* item : items) {
        std::string confidence = GetConfidenceText(*item);
        if (!confidence.empty())
            row.fields.push_back({item->GetDisplayName(), GetItemValueText(*item), std::move(confidence)});
    }
    return row;
}
