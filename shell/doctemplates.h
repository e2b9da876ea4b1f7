// Document templates whose descriptive string may name several extensions,
// the lookup of a template by its document type name, and the table of the
// file types the open and save dialogs offer.
#pragma once

#include <string>
#include <string_view>

#include <wx/docview.h>

#include "common/files.h"

// Resource ids of the five templates, in the order start-up adds them.
constexpr int kFormTemplateId = 131;
constexpr int kFormValidationTemplateId = 132;
constexpr int kFormImageTemplateId = 133;
constexpr int kHtmlReportTemplateId = 134;
constexpr int kXFormImageTemplateId = 135;

// The descriptive string of a template: window title, document type name,
// new-file name, filter name, filter extension(s) separated by ";", shell file
// type id, shell file type name, separated by "\n". Empty for other ids.
std::string_view TemplateDocString(int resourceId) noexcept;

// The template a file named by path opens in when no document has it open, as
// the document manager picks it: the first, in the order start-up adds them,
// whose filter names the path's extension, else "Form". Needs no window.
int TemplateIdForPath(std::string_view path);

// Fields of a descriptive string.
enum DocStringIndex {
    kWindowTitle = 0, kDocName, kFileNewName, kFilterName, kFilterExt, kRegFileTypeId, kRegFileTypeName
};

// How sure a template is that it opens a path.
enum MatchConfidence { kMatchForeign = 3, kMatchNative = 4, kMatchAlreadyOpen = 5 };

class CMultiExtDocTemplate : public wxDocTemplate {
public:
    // Adds itself to the manager, which owns it from then on.
    CMultiExtDocTemplate(wxDocManager* manager, int resourceId, wxClassInfo* docClass, wxClassInfo* viewClass);

    int ResourceId() const noexcept { return m_resourceId; }

    // The index-th field of the descriptive string; empty when it has fewer.
    std::string GetDocString(int index) const;

    // An open document of exactly this path (case kept) is already open; an
    // extension of the filter field, compared without regard to case, is
    // native; anything else is foreign. *doc receives the open document.
    MatchConfidence MatchDocType(const wxString& path, wxDocument** doc = nullptr) const;

private:
    struct Args {
        wxString description, filter, defaultExt, docName;
        long flags = wxTEMPLATE_VISIBLE;
    };
    static Args ArgsFor(int resourceId);
    CMultiExtDocTemplate(wxDocManager* manager, int resourceId, wxClassInfo* docClass, wxClassInfo* viewClass,
                         const Args& args);

    int m_resourceId;
    std::string m_docString;
};

// The first template whose document type name equals the name exactly (case
// counts); null when none does.
wxDocTemplate* FindDocTemplate(const wxDocManager& manager, std::string_view name);
// The same in the program's document manager.
wxDocTemplate* FindDocTemplate(std::string_view name);

// Opens path as a new document of this template, as the document manager
// opens a file but without choosing the template itself: the document gets
// its views, reads the file (reporting its own failures), joins the recent
// files and becomes the active one. Null when it could not be opened.
wxDocument* OpenDocumentWithTemplate(wxDocTemplate& docTemplate, const wxString& path);

// The open document of this template on the file at path (the same file,
// however the path spells it); null when there is none.
wxDocument* FindOpenDocument(const wxDocTemplate& docTemplate, const wxString& path);

// Gives the document a new title and its windows the new name (the
// toolkit's SetTitle alone leaves the window captions as they were).
void RetitleDocument(wxDocument& doc, const wxString& title);

// Brings an open view's window to the front and makes the view the document
// manager's current one, which the commands go to: the two together, so the
// window the user sees is the one that takes the commands.
void ShowOpenView(wxView& view);

// Image and form file types of the file dialogs. Codes 0 to 4 are the image
// formats (fim, bmp, jpg, png, tif); -1 all images, -2 reports, -3 forms,
// -4 every supported file; -5 is no known image type.
constexpr int kTypeSupported = -4;
constexpr int kTypeForm = -3;
constexpr int kTypeReport = -2;
constexpr int kTypeAllImages = -1;
constexpr int kTypeUnknown = kImageTypeUnknown;

// The type of the n-th row (from 0) that can be opened (forOpen) or saved,
// starting at the BMP row with imagesOnly; -1 when there is none.
int ImageTypeByIndex(int n, bool forOpen, bool imagesOnly) noexcept;
bool CanSaveType(int type) noexcept;
std::string GetTypePattern(int type);
// The rows as a file-dialog wildcard: "description|pattern|description|pattern...".
std::string BuildImageFileFilter(bool forOpen, bool imagesOnly);
