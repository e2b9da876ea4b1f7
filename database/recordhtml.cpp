// One processed form as a table of the scan report.
#include "common/htmlwriter.h"
#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/services/messagebox.h"

BOOL CFormDatabase::WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::string>& imagePaths, BOOL saved)
{
    const std::string& title = m_doc.m_formTitle;
    const std::string formFile = title + ".crf";
    const HtmlFragment caption = HtmlFragment("FormName: ") +
                                 HtmlCommandLink("Open Database", {formFile}, HtmlFragment(title)) +
                                 HtmlFragment::Markup("\n");
    writer.BeginTable("center", caption);
    writer.WriteRow(true, false, HtmlTexts({"Field Name", "Field Value", "Recognition Confidence"}), 0);
    writer.WriteRow(false, false, HtmlTexts({"ScanTime", COleDateTime::Now().Format("%c"), "N/A"}), 0);
    for (const std::string& path : imagePaths)
        writer.WriteRow(false, false, {"ImageFile", HtmlCommandLink("Open Image", {path}, HtmlFragment(path)), "N/A"},
                        0);
    if (!m_recordset) {
        ShowMessage("Database not open", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    auto numberRow = [&] {
        const std::string number = std::to_string(m_doc.m_recordNumber);
        const HtmlFragment cell =
            saved ? HtmlCommandLink("Find Record", {formFile, "RecordNumber", number}, HtmlFragment(number))
                  : HtmlFragment("Not Saved Yet");
        writer.WriteRow(false, false, {"RecordNumber", cell, "N/A"}, 0);
    };
    auto itemRow = [&](const CFormItem* item) {
        const std::string confidence = GetConfidenceText(*item);
        if (confidence.empty())
            return;
        std::string value = GetItemValueText(*item);
        if (value.empty())
            value = " ";
        writer.WriteRow(false, false, HtmlTexts({item->GetDisplayName(), value, confidence}), 0);
    };
    for (const std::vector<CFormItem*>& row : RowsToSave()) {
        numberRow();
        for (const CFormItem* item : row)
            itemRow(item);
    }
    writer.EndTable("center");
    return TRUE;
}
