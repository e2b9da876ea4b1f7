/*
 * Holds the descriptive strings of the document templates and the table of file types used by the
 * image file dialogs. A descriptive string is a set of fields split at '\n'. CMultiExtDocTemplate
 * takes its framework description, filter, default extension and document name from those fields,
 * and MatchDocType and TemplateIdForPath match paths against the extension field. The kFileTypes
 * rows feed both BuildImageFileFilter and ImageTypeByIndex with the same skipping rules, so the
 * index of a filter chosen in a dialog maps back to its row's type.
 */
#include "shell/doctemplates.h"

#include <wx/filename.h>

#include <vector>

#include "platform/cp1252.h"
#include "platform/wxtext.h"
#include "common/strings.h"

namespace {

// Pairs a template resource id with that template's newline-separated descriptive string.
struct DocStringEntry {
    int id;
    std::string_view text;
};

// The order matters: TemplateIdForPath takes the first string whose extensions name a path.
constexpr DocStringEntry kDocStrings[] = {
    {kFormTemplateId, "Form\nForm\nGenericForm\nForm Files (*.crf)\n.crf\nFormFile\nForm File"},
    {kFormValidationTemplateId, "\nFormValidation\n\n\n\n\n"},
    {kFormImageTemplateId, "FormImage\nFormImage\n\nForm Image Files (*.fim; *.bmp)\n\n\nForm Image File"},
    {kHtmlReportTemplateId, "HtmlReport\nHtmlReport\n\nHtml Report Files (*.html; *.htm)\n.html;.htm\n\nHtml Report File"},
    {kXFormImageTemplateId, "XFormImage\nXFormImage\n\nForm Image Files (*.fim; *.bmp; *.jpg; *.png; *.tif; *.tiff)\n"
                            ".fim;.bmp;.jpg;.jpeg;.png;.tif;.tiff\nFormImageFile\nForm Image File"},
};

// A row of the file dialogs: type is the value that ImageTypeByIndex gives back, open and save say
// which dialogs show the row, and description and pattern become one filter entry.
struct FileType {
    int type;
    bool open;
    bool save;
    std::string_view description;
    std::string_view pattern;
};

// A row's place among the rows shown decides the filter index that ImageTypeByIndex maps back to
// it. The report row appears only in open dialogs.
constexpr FileType kFileTypes[] = {
    {kTypeSupported, true, true, "Supported files", "*.crf;*.fim;*.bmp;*.dhw;*.jpg;*.jpeg;*.png;*.tif;*.tiff"},
    {kTypeForm, true, true, "Form files (*.crf)", "*.crf"},
    {kTypeReport, true, false, "Report files (*.htm;*.html)", "*.htm;*.html"},
    {kTypeAllImages, true, true, "All image files", "*.fim;*.bmp;*.jpg;*.jpeg;*.png;*.tif;*.tiff"},
    {0, true, true, "Form image files (*.fim)", "*.fim"},
    {1, true, true, "BMP files (*.bmp)", "*.bmp"},
    {2, true, true, "JPG files (*.jpg;*.jpeg)", "*.jpg;*.jpeg"},
    {3, true, true, "PNG files (*.png)", "*.png"},
    {4, true, true, "TIF files (.tif;*.tiff)", "*.tif;*.tiff"},
};

// Rows before this one are the grouped entries and the form image row, all of which are left out
// when only images are listed.
constexpr std::size_t kFirstImageRow = 5; // the BMP row

// Every field, empty ones included; an empty text is one empty field.
std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    SplitAtString(parts, text, std::string_view(&separator, 1));
    return parts;
}

// An index that is negative or past the last field gives an empty string.
std::string Field(std::string_view docString, int index)
{
    const auto fields = Split(docString, '\n');
    return index >= 0 && static_cast<std::size_t>(index) < fields.size() ? fields[index] : std::string();
}

// ".html;.htm" -> "*.html;*.htm"
wxString FilterFromExtensions(const std::string& extensions)
{
    // Empty pieces are skipped, so ";.htm" gives "*.htm".
    wxString filter;
    for (const auto& ext : Split(extensions, ';')) {
        if (ext.empty())
            continue;
        if (!filter.empty())
            filter += ";";
        filter += "*" + ToWx(ext);
    }
    return filter;
}

// Returns the first row with that type, or null when no row has it.
const FileType* FindType(int type) noexcept
{
    for (const auto& t : kFileTypes)
        if (t.type == type)
            return &t;
    return nullptr;
}

// Whether the filter field of a descriptive string names the extension of a
// path (the text from its last dot), letter case aside.
bool NamesExtensionOf(std::string_view docString, std::string_view path)
{
    // Example: "scan.TIF" gives ".TIF", which matches ".tif". A path with no dot never matches.
    const std::string extensions = Field(docString, kFilterExt);
    const std::size_t dot = path.rfind('.');
    if (extensions.empty() || dot == std::string_view::npos)
        return false;
    const std::string_view pathExt = path.substr(dot);
    for (const auto& ext : Split(extensions, ';'))
        if (Cp1252EqualNoCase(ext, pathExt))
            return true;
    return false;
}

} // namespace

std::string_view TemplateDocString(int resourceId) noexcept
{
    for (const auto& e : kDocStrings)
        if (e.id == resourceId)
            return e.text;
    return {};
}

// The arguments are built before the base constructor runs, because it needs them all at once. An
// empty extension field still splits into one empty piece, so front() has an element and the
// default extension comes out empty. ".html;.htm" gives the default "html", and "Form Files
// (*.crf)" becomes "Form Files".
CMultiExtDocTemplate::Args CMultiExtDocTemplate::ArgsFor(int resourceId)
{
    const std::string_view docString = TemplateDocString(resourceId);
    const std::string extensions = Field(docString, kFilterExt);
    const std::string first = Split(extensions, ';').front();
    Args a;
    // wx's file dialogs add the pattern to the name themselves.
    std::string name = Field(docString, kFilterName);
    if (const auto open = name.rfind(" ("); open != std::string::npos && name.back() == ')')
        name.erase(open);
    a.description = ToWx(name);
    a.filter = FilterFromExtensions(extensions);
    a.defaultExt = ToWx(first.empty() ? first : first.substr(1));
    a.docName = ToWx(Field(docString, kDocName));
    // A template without a file type of its own is never offered in the dialogs.
    a.flags = extensions.empty() ? wxTEMPLATE_INVISIBLE : wxTEMPLATE_VISIBLE;
    return a;
}

// This delegates so that ArgsFor runs only once for both constructors.
CMultiExtDocTemplate::CMultiExtDocTemplate(wxDocManager* manager, int resourceId, wxClassInfo* docClass,
                                           wxClassInfo* viewClass)
    : CMultiExtDocTemplate(manager, resourceId, docClass, viewClass, ArgsFor(resourceId))
{
}

// The document name serves as both the document type name and the view type name. No directory is
// given, so SaveDocumentAs falls back to other folders.
CMultiExtDocTemplate::CMultiExtDocTemplate(wxDocManager* manager, int resourceId, wxClassInfo* docClass,
                                           wxClassInfo* viewClass, const Args& a)
    : wxDocTemplate(manager, a.description, a.filter, wxString(), a.defaultExt, a.docName, a.docName, docClass,
                    viewClass, a.flags),
      m_resourceId(resourceId), m_docString(TemplateDocString(resourceId))
{
}

std::string CMultiExtDocTemplate::GetDocString(int index) const
{
    return Field(m_docString, index);
}

// An open document counts only when it belongs to this template and its file name is the same text
// exactly. FindOpenDocument instead compares paths with wxFileName::SameAs.
MatchConfidence CMultiExtDocTemplate::MatchDocType(const wxString& path, wxDocument** doc) const
{
    if (doc)
        *doc = nullptr;
    if (wxDocManager* manager = GetDocumentManager()) {
        for (wxDocument* open : manager->GetDocumentsVector()) {
            if (open->GetDocumentTemplate() == this && open->GetFilename() == path) {
                if (doc)
                    *doc = open;
                return kMatchAlreadyOpen;
            }
        }
    }
    return NamesExtensionOf(m_docString, FromWx(path)) ? kMatchNative : kMatchForeign;
}

// A path that no string's extensions name gives the form template.
int TemplateIdForPath(std::string_view path)
{
    for (const auto& e : kDocStrings)
        if (NamesExtensionOf(e.text, path))
            return e.id;
    return kFormTemplateId;
}

// Compares against each template's document name, taken from the descriptive string; the first
// match wins.
wxDocTemplate* FindDocTemplate(const wxDocManager& manager, std::string_view name)
{
    const wxString wanted = ToWx(name);
    for (wxDocTemplate* t : manager.GetTemplatesVector())
        if (t->GetDocumentName() == wanted)
            return t;
    return nullptr;
}

wxDocTemplate* FindDocTemplate(std::string_view name)
{
    const wxDocManager* manager = wxDocManager::GetDocumentManager();
    return manager ? FindDocTemplate(*manager, name) : nullptr;
}

// The history entry is added whatever the template's filter says, unlike CreateDocument's test.
// The document is activated only after it opened.
wxDocument* OpenDocumentWithTemplate(wxDocTemplate& docTemplate, const wxString& path)
{
    wxDocument* doc = docTemplate.CreateDocument(path, 0);
    if (!doc)
        return nullptr;
    doc->SetDocumentName(docTemplate.GetDocumentName());
    doc->SetDocumentTemplate(&docTemplate);
    if (!doc->OnOpenDocument(path)) {
        doc->DeleteAllViews(); // which also deletes the document
        return nullptr;
    }
    if (wxDocManager* manager = docTemplate.GetDocumentManager())
        manager->AddFileToHistory(path);
    doc->Activate();
    return doc;
}

// Documents of another template, or without a file name, never match.
wxDocument* FindOpenDocument(const wxDocTemplate& docTemplate, const wxString& path)
{
    const wxDocManager* manager = docTemplate.GetDocumentManager();
    if (!manager || path.empty())
        return nullptr;
    const wxFileName file(path);
    for (wxDocument* doc : manager->GetDocumentsVector())
        if (doc->GetDocumentTemplate() == &docTemplate && !doc->GetFilename().empty() &&
            wxFileName(doc->GetFilename()).SameAs(file))
            return doc;
    return nullptr;
}

// Each view is told so that its frame can take the new title.
void RetitleDocument(wxDocument& doc, const wxString& title)
{
    doc.SetTitle(title);
    for (wxView* view : doc.GetViewsVector())
        view->OnChangeFilename();
}

void ShowOpenView(wxView& view)
{
    if (wxWindow* frame = view.GetFrame()) {
        frame->Show();
        frame->Raise(); // a document window comes to the front of the main frame
    }
    if (wxDocManager* manager = view.GetDocumentManager())
        manager->ActivateView(&view);
}

// Counts only the rows the dialog shows. Example: for open with all rows, n = 2 gives kTypeReport.
// For save, the report row is skipped, so n = 2 gives kTypeAllImages. Returns -1 past the last
// row.
int ImageTypeByIndex(int n, bool forOpen, bool imagesOnly) noexcept
{
    int count = 0;
    for (std::size_t i = imagesOnly ? kFirstImageRow : 0; i < std::size(kFileTypes); ++i) {
        const FileType& t = kFileTypes[i];
        if (!(forOpen ? t.open : t.save))
            continue;
        if (count++ == n)
            return t.type;
    }
    return -1;
}

// A type with no row cannot be saved.
bool CanSaveType(int type) noexcept
{
    const FileType* t = FindType(type);
    return t && t->save;
}

std::string GetTypePattern(int type)
{
    const FileType* t = FindType(type);
    return t ? std::string(t->pattern) : std::string();
}

// Walks the same rows with the same skipping as ImageTypeByIndex, so the nth filter entry is that
// function's nth type.
std::string BuildImageFileFilter(bool forOpen, bool imagesOnly)
{
    std::string filter;
    for (std::size_t i = imagesOnly ? kFirstImageRow : 0; i < std::size(kFileTypes); ++i) {
        const FileType& t = kFileTypes[i];
        if (!(forOpen ? t.open : t.save))
            continue;
        if (!filter.empty())
            filter += '|';
        filter += std::string(t.description) + '|' + std::string(t.pattern);
    }
    return filter;
}
