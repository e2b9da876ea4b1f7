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
    auto ungroupedRows = [&] {
        for (const auto& item : m_doc.m_items)
            if (!item->HasGroup() && !IsFormIdItem(item.get()))
                itemRow(item.get());
    };

    std::size_t groups = m_doc.m_groups.size();
    if (groups > 0 && !m_doc.m_fromScannedPage)
        groups = 1;
    for (std::size_t i = 0; i < groups; ++i) {
        const CItemGroup* group = m_doc.m_groups[i].get();
        if (group->m_empty)
            continue;
        numberRow();
        for (const CFormItem* member : group->m_members)
            itemRow(member);
        ungroupedRows();
    }
    if (groups == 0 && !m_doc.m_items.empty()) {
        numberRow();
        ungroupedRows();
    }
    writer.EndTable("center");
    return TRUE;
}
