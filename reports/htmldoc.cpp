#include "reports/htmldoc.h"

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

CHtmlDoc::~CHtmlDoc()
{
    if (m_shownFd >= 0)
        ::close(m_shownFd);
}

bool CHtmlDoc::OnOpenDocument(const wxString& path)
{
    SetFilename(path, true);
    HoldShownPage(FromWx(path));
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
    HoldShownPage(path);
}

void CHtmlDoc::HoldShownPage(const std::string& path)
{
    if (m_shownFd >= 0)
        ::close(m_shownFd);
    m_shownFd = path.empty() ? -1 : ::open(PathFromText(path).c_str(), O_RDONLY | O_CLOEXEC);
}

bool CHtmlDoc::ShownPageReplaced() const
{
    struct stat shown {}, now {};
    if (m_shownFd < 0 || ::fstat(m_shownFd, &shown) != 0 || ::stat(PathFromText(PagePath()).c_str(), &now) != 0)
        return false; // nothing to tell; a page that is gone is said by the copy
    return shown.st_dev != now.st_dev || shown.st_ino != now.st_ino;
}

bool CHtmlDoc::DoSaveDocument(const wxString& path)
{
    wxBusyCursor busy;
    if (ShownPageReplaced()) {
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
    HoldShownPage(FromWx(path)); // the window goes on with the copy
    return true;
}

bool CHtmlDoc::SaveAs()
{
    return SaveDocumentAs(*this);
}
