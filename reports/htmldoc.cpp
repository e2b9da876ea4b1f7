#include "reports/htmldoc.h"

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include <wx/utils.h>

#include "common/programfolder.h"
#include "database/chartpage.h"
#include "platform/safefile.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/docmanager.h"

wxIMPLEMENT_DYNAMIC_CLASS(CHtmlDoc, wxDocument);

namespace reports {

bool CopyPageFile(const std::string& from, const std::string& to, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path source = PathFromText(from);
    const fs::path target = PathFromText(to);
    if (fs::equivalent(source, target, ec))
        return true;
    ec.clear();
    if (!fs::is_regular_file(source, ec)) {
        error = "The report " + from + " no longer exists.";
        return false;
    }
    ec = CopyFileReplacing(source, target); // a failed copy leaves the file there as it was
    if (ec) {
        error = "Unable to save the report as " + to + ": " + ec.message();
        return false;
    }
    // A chart page draws its charts with the script it names beside itself:
    // the script goes along, or the copy would show no chart.
    if (std::string why; !formdb::PlaceChartScriptBeside(target, why)) {
        error = "The report was saved as " + to + ", but its charts cannot be shown there: " + why;
        return false;
    }
    return true;
}

} // namespace reports

bool CHtmlDoc::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    // A new report has no page until its writer gives it one.
    SetFilename(wxString(), false);
    return true;
}

bool CHtmlDoc::OnOpenDocument(const wxString& path)
{
    SetFilename(path, true);
    m_shown = IdOf(FromWx(path));
    Modify(false);
    UpdateAllViews();
    return true;
}

std::string CHtmlDoc::PagePath() const
{
    return FromWx(GetFilename());
}

void CHtmlDoc::TakePage(const std::string& path)
{
    SetFilename(ToWx(path), false);
    m_shown = IdOf(path);
}

std::optional<CHtmlDoc::FileId> CHtmlDoc::IdOf(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(PathFromText(path).c_str(), &st) != 0)
        return std::nullopt;
    return FileId{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

bool CHtmlDoc::DoSaveDocument(const wxString& path)
{
    wxBusyCursor busy;
    const std::optional<FileId> now = IdOf(PagePath());
    if (m_shown && now && *now != *m_shown) {
        ShowMessage("The report in this window was replaced by a later report of the same name; make the report "
                    "again to save it.",
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    std::string error;
    if (!reports::CopyPageFile(PagePath(), FromWx(path), error)) {
        ShowMessage(error, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_shown = IdOf(FromWx(path)); // the window goes on with the copy
    return true;
}

bool CHtmlDoc::SaveAs()
{
    return SaveDocumentAs(*this);
}
