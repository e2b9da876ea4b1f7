#include "shell/openformdbdlg.h"

#include "formmodel/formcatalogue.h"
#include "platform/services/dialogfocus.h"

COpenFormDbDlg::COpenFormDbDlg(bool showDatabase, wxWindow* parent)
    : CFormListDlg(parent), m_showDatabase(showDatabase)
{
    Bind(wxEVT_INIT_DIALOG, &COpenFormDbDlg::OnInitDialog, this);
}

void COpenFormDbDlg::OnInitDialog(wxInitDialogEvent&)
{
    TransferDataToWindow();
    ClearEntries();
    m_titles.clear();
    // Pairs of form file title and database name of the forms that could be
    // read (the catalogue has reported the others).
    const std::vector<std::string> catalogue = GetFormDatabaseCatalogue();
    for (std::size_t i = 0; i + 1 < catalogue.size(); i += 2) {
        const std::string& title = catalogue[i];
        const std::string& database = catalogue[i + 1];
        std::string label = title;
        if (m_showDatabase && database != title)
            label += " [Database: " + database + "]";
        AddEntry(label);
        m_titles[label] = title;
    }
    SelectFirst();
    // This handler takes the dialog's initialisation over, the first
    // control's focus included.
    FocusFirstControl(*this);
}

void COpenFormDbDlg::Choose(const std::string& entry)
{
    const auto found = m_titles.find(entry);
    m_selectedForm = found != m_titles.end() ? found->second : entry;
}
