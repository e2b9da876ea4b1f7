/*
 * Turns a link command's name into a menu command and delivers it to the main window or to the
 * frame of a document's view, which FindLinkTarget finds first. FindLinkTarget looks up the
 * template for the target's type and collects that template's open documents. It then lets the
 * user pick one, matches one by title, or opens or creates a file found inside a folder, and
 * brings the chosen document's first view forward. RunLinkCommand tries its fixed names and four
 * lookup tables in one order, so each name reaches one target and one command id. The database
 * opener and the new-form counter are the only state kept between calls.
 */
#include "reports/linkcommands.h"

#include <filesystem>
#include <map>
#include <vector>

#include <wx/app.h>
#include <wx/docview.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "common/strings.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/commandids.h"
#include "shell/doctemplates.h"
#include "shell/selectdocdlg.h"
#include "shell/viewcommand.h"

namespace reports {

namespace {

// Counts the forms "File New" creates in this run.
int g_newFormCount = 0;

// A function-local static, so the opener exists whichever of SetFormDatabaseOpener or
// FindLinkTarget runs first; it stays empty until one is set, and FindLinkTarget tests it before
// calling it.
FormDatabaseOpener& DatabaseOpener()
{
    static FormDatabaseOpener opener;
    return opener;
}

const char* TypeName(LinkTarget target)
{
    switch (target) {
    case LinkTarget::Form: return "Form";
    case LinkTarget::Validation: return "FormValidation";
    case LinkTarget::Image: return "XFormImage";
    case LinkTarget::Report: return "HtmlReport";
    }
    return "";
}

int PickerKind(LinkTarget target)
{
    switch (target) {
    case LinkTarget::Form: return CSelectDocDlg::kForm;
    case LinkTarget::Validation: return CSelectDocDlg::kFormValidation;
    case LinkTarget::Image: return CSelectDocDlg::kXFormImage;
    case LinkTarget::Report: return CSelectDocDlg::kHtmlReport;
    }
    return CSelectDocDlg::kForm;
}

// Null when there is no application object or no top window, and SendToMain then does nothing.
wxWindow* MainWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// The event goes through the main window's own handling as if its menu item had been chosen.
void SendToMain(int id)
{
    if (wxWindow* main = MainWindow()) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(main);
        main->ProcessWindowEvent(event);
    }
}

// A null view is ignored, which lets callers pass FindLinkTarget's result straight in. The event
// goes to the view's frame so it is handled as a menu pick there; a view without a frame gets the
// event itself.
void SendToView(wxView* view, int id)
{
    if (!view)
        return;
    wxCommandEvent event(wxEVT_MENU, id);
    if (wxWindow* frame = view->GetFrame()) {
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    } else {
        view->ProcessEvent(event);
    }
}

// Keeps the manager's order, so FindLinkTarget's fallback to the last document means the last of
// these; empty when the template has no manager.
std::vector<wxDocument*> DocumentsOf(wxDocTemplate& docTemplate)
{
    std::vector<wxDocument*> docs;
    if (wxDocManager* manager = docTemplate.GetDocumentManager())
        for (wxDocument* doc : manager->GetDocumentsVector())
            if (doc->GetDocumentTemplate() == &docTemplate)
                docs.push_back(doc);
    return docs;
}

std::string TitleOf(wxDocument* doc)
{
    return FromWx(doc->GetUserReadableName());
}

// A file a link names, kept inside its folder.
std::optional<std::string> LinkFile(const std::string& folder, const std::string& name)
{
    const auto path = PathInFolder(PathFromText(folder), name);
    if (!path)
        return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec))
        return std::nullopt;
    return TextFromPath(*path);
}

// A name that names a file in the form folder opens that file; no name, or no such file, makes a
// new document, whose views are deleted and which is dropped if OnNewDocument fails.
wxDocument* OpenOrCreateForm(wxDocTemplate& docTemplate, const std::string& name, bool create)
{
    wxDocument* doc = nullptr;
    if (const auto path = name.empty() ? std::nullopt : LinkFile(FormFolder(), name)) {
        doc = OpenDocumentWithTemplate(docTemplate, ToWx(*path));
    } else {
        doc = docTemplate.CreateDocument(wxString(), wxDOC_NEW);
        if (doc && !doc->OnNewDocument()) {
            doc->DeleteAllViews();
            doc = nullptr;
        }
    }
    if (!doc)
        return nullptr;
    std::string title = name;
    if (title.empty())
        title = create ? "New Form" + std::to_string(g_newFormCount++) + ".crf" : "Tutorial.crf";
    RetitleDocument(*doc, ToWx(title));
    return doc;
}

// A page image a scan report names by its full path: the program's own
// reports write where each page came from, inside the program folder or not.
std::optional<std::filesystem::path> AbsoluteImageFile(const std::filesystem::path& path)
{
    if (!path.is_absolute())
        return std::nullopt;
    const std::string extension = TextFromPath(path.extension());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || extension.empty() ||
        ImageTypeFromExtension(std::string_view(extension).substr(1)) == kImageTypeUnknown)
        return std::nullopt;
    return path;
}

// Opens the file, retitled with its title and extension when one is given.
wxDocument* OpenFile(wxDocTemplate& docTemplate, const std::filesystem::path& path, const char* extension)
{
    // The path reaches the document manager as UTF-8; with an extension the title becomes what
    // FileTitleFromPath gives for the path, followed by that extension.
    wxDocument* doc = OpenDocumentWithTemplate(docTemplate, wxString::FromUTF8(path.string()));
    if (doc && extension)
        RetitleDocument(*doc, ToWx(FileTitleFromPath(TextFromPath(path), false) + extension));
    return doc;
}

// A name a link appends to the program folder: it begins with a backslash
// ("//" in the link), which does not make it a path of its own here.
std::string BelowProgramFolder(const std::string& name)
{
    // Drops every leading slash and backslash, so \reports\a.htm and reports\a.htm both give
    // reports\a.htm; a name of separators only gives an empty name.
    const std::size_t start = name.find_first_not_of("\\/");
    return start == std::string::npos ? std::string() : name.substr(start);
}

// Opens the file a link names inside folder.
wxDocument* OpenLinkFile(wxDocTemplate& docTemplate, const std::string& folder, const std::string& name,
                         const char* extension)
{
    const auto path = LinkFile(folder, name);
    return path ? OpenFile(docTemplate, PathFromText(*path), extension) : nullptr;
}

} // namespace

wxView* FindLinkTarget(LinkTarget target, const std::string& rawName, bool open, bool create,
                       const std::filesystem::path& file)
{
    // A "//" in the link stands for a backslash, so "forms//a.crf" is compared and opened as
    // forms\a.crf.
    std::string name = ReplaceAll(rawName, "//", "\\");
    wxDocTemplate* docTemplate = FindDocTemplate(TypeName(target));
    if (!docTemplate) {
        ShowMessage("ERROR: Unable to locate form form document template!", MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    const std::vector<wxDocument*> docs = DocumentsOf(*docTemplate);
    wxDocument* found = nullptr;
    // With two or more documents of the type open and create not set, the user picks one in a
    // modal picker, whatever the name; cancelling, or picking nothing, returns null and nothing
    // opens.
    if (docs.size() >= 2 && !create) {
        CSelectDocDlg picker(PickerKind(target), MainWindow());
        if (picker.ShowModal() != wxID_OK)
            return nullptr;
        switch (target) {
        case LinkTarget::Form: found = picker.GetSelectedForm(); break;
        case LinkTarget::Validation: found = picker.GetSelectedValidation(); break;
        case LinkTarget::Image: found = picker.GetSelectedImage(); break;
        case LinkTarget::Report: found = picker.GetSelectedReport(); break;
        }
        if (!found)
            return nullptr;
    } else {
        // Otherwise the first document titled with the name wins; an empty name takes the first
        // document and adopts its title, except when a form is to be created, which must be a new
        // document.
        for (wxDocument* doc : docs) {
            if (TitleOf(doc) == name) {
                found = doc;
                break;
            }
            if (name.empty() && (target != LinkTarget::Form || !create)) {
                found = doc;
                name = TitleOf(doc);
                break;
            }
        }
        // The last open document is the fallback when nothing matched and open is not set.
        wxDocument* last = docs.empty() ? nullptr : docs.back();
        if (!found) {
            switch (target) {
            case LinkTarget::Form:
                // A form neither opened nor created falls back to the last open form; otherwise
                // OpenOrCreateForm opens the named file or makes a new form.
                found = !open && !create ? last : OpenOrCreateForm(*docTemplate, name, create);
                break;
            case LinkTarget::Validation:
                found = !open ? last : OpenLinkFile(*docTemplate, FormFolder(), name, nullptr);
                // An opened validation document must also get its database once an opener is
                // installed; when the opener fails, the document's views are deleted and nothing
                // is returned.
                if (found && open && DatabaseOpener() && !DatabaseOpener()(*found)) {
                    found->DeleteAllViews(); // closes the form again
                    return nullptr;
                }
                break;
            case LinkTarget::Image:
                if (name.empty())
                    return nullptr;
                // An image opens first by absolute path (the path the link spelled when given,
                // otherwise the name), and only then from below the program folder; either way it
                // is titled with ".fim".
                if (!open)
                    found = last;
                else if (const auto image = AbsoluteImageFile(file.empty() ? PathFromText(name) : file))
                    found = OpenFile(*docTemplate, *image, ".fim");
                else
                    found = OpenLinkFile(*docTemplate, GetProgramFolder(), BelowProgramFolder(name), ".fim");
                break;
            case LinkTarget::Report:
                if (name.empty())
                    return nullptr;
                // A report opens only from below the program folder and is titled with ".htm"; an
                // empty name never opens one.
                found = !open ? last : OpenLinkFile(*docTemplate, GetProgramFolder(), BelowProgramFolder(name), ".htm");
                break;
            }
        }
    }
    if (!found)
        return nullptr;
    // A document without a view gives null even though it was found or opened.
    wxView* view = found->GetFirstView();
    if (!view)
        return nullptr;
    ShowOpenView(*view);
    return view;
}

// Replaces any earlier opener; an empty function turns opening the database off again.
void SetFormDatabaseOpener(FormDatabaseOpener opener)
{
    DatabaseOpener() = std::move(opener);
}

void RunLinkCommand(const LinkCommand& command, wxView* /*from*/)
{
    const std::string& name = command.name;
    const std::string& arg = command.argument1;
    using T = LinkTarget;

    // Commands for a form in the designer: the form the argument names is found, or opened when it
    // is not, and the command goes to its view's frame.
    static const std::map<std::string, int> formOpenCommands = {
        {"File Save As", wxID_SAVEAS}, {"Edit Cut", wxID_CUT}, {"Edit Copy", wxID_COPY},
        {"Edit Paste", wxID_PASTE}, {"File Print", wxID_PRINT}, {"Zoom In", cmd::ZoomIn},
        {"Zoom To Fit", cmd::ZoomAll}, {"Zoom Normal", cmd::Zoom100}, {"Zoom Out", cmd::ZoomOut},
        {"Form Attributes", cmd::FormAttributes}, {"Add Checkbox", cmd::AddCheckbox},
        {"Add Image Box", cmd::AddImageBox}, {"Add BarCode Box", cmd::AddBarCodeBox}, {"Add Box", cmd::AddBox},
        {"Add Line", cmd::AddLine}, {"Add Text", cmd::AddText}, {"Add Bitmap", cmd::AddBitmap},
        {"Add Group Box", cmd::CreateGroupBox}, {"Add Textbox", cmd::AddTextbox}, {"Toggle Grid", cmd::ShowGrid},
        {"Snap To Grid", cmd::SnapToGrid},
    };
    // Commands that need no document go straight to the main window.
    static const std::map<std::string, int> mainCommands = {
        {"Scan Form Image", cmd::ScanNewImage}, {"Print Records", cmd::PrintRecord}, {"About Application", wxID_ABOUT},
        {"Context Help", wxID_CONTEXT_HELP}, {"Help Topics", wxID_HELP_CONTENTS}, {"Html Report", cmd::HtmlTableReport},
        {"Html Chart", cmd::HtmlChart}, {"Import Database Record", cmd::ImportData},
        {"Export Database Record", cmd::ExportData}, {"Application Preferences", cmd::ApplicationPreferences},
        {"Example Forms", cmd::ExampleForms},
    };
    static const std::map<std::string, int> reportCommands = {
        {"Html Home", cmd::HtmlHome}, {"Html Refresh", cmd::HtmlRefresh}, {"Html Previous", cmd::HtmlBack},
        {"Html Next", cmd::HtmlForward},
    };
    // Record commands act only on a form already open with its database: open is not set, so an
    // unmatched name falls back to the last such form.
    static const std::map<std::string, int> recordCommands = {
        {"Save Database Record", cmd::SaveRecord}, {"New Database Record", cmd::AddRecord},
        {"Delete Database Record", cmd::DeleteRecord}, {"Cancel Database Edit", cmd::CancelEdits},
        {"First Database Record", cmd::FirstRecord}, {"Previous Database Record", cmd::PrevRecord},
        {"Next Database Record", cmd::NextRecord}, {"Last Database Record", cmd::LastRecord},
    };

    if (name == "File New") {
        // create is set only when no name is given; with a name, a form of that title is reused,
        // and with two or more forms open the picker comes first.
        FindLinkTarget(T::Form, arg, true, arg.empty());
    } else if (name == "File Open") {
        // Without a name the main window's Open runs; with one, create skips the picker, and a
        // missing file gives a new form titled with the name.
        if (arg.empty())
            SendToMain(wxID_OPEN);
        else
            FindLinkTarget(T::Form, arg, true, true);
    } else if (name == "File Save") {
        // Saves only a form that is already open, never opening one.
        SendToView(FindLinkTarget(T::Form, arg, false, false), wxID_SAVE);
    } else if (const auto form = formOpenCommands.find(name); form != formOpenCommands.end()) {
        SendToView(FindLinkTarget(T::Form, arg, true, false), form->second);
    } else if (name == "Add Custom Template" || name == "Save Custom Template") {
        // No name is passed: one open form is used as it is, several bring up the picker, and with
        // none a new form titled "Tutorial.crf" is made.
        wxView* view = FindLinkTarget(T::Form, "", true, false);
        if (!view)
            return;
        if (arg.empty()) {
            SendToView(view, name == "Add Custom Template" ? cmd::AddCustomTemplate : cmd::SaveCustomTemplate);
        } else if (name == "Add Custom Template") {
            CViewCommandEvent event(EVT_ORDAVO_VIEW_COMMAND, ToWx(name), ToWx(arg));
            view->ProcessEvent(event);
        }
    } else if (const auto main = mainCommands.find(name); main != mainCommands.end()) {
        SendToMain(main->second);
    } else if (name == "Example Images" || name == "Open Image") {
        if (arg.empty())
            SendToMain(cmd::ExampleImages);
        else
            FindLinkTarget(T::Image, arg, true, true, command.file1);
    } else if (name == "Process Form Image") {
        // With a name, the image opens when it is not open yet; without one, only an image that is
        // already open is used.
        SendToView(FindLinkTarget(T::Image, arg, !arg.empty(), false), cmd::ProcessFormImage);
    } else if (const auto report = reportCommands.find(name); report != reportCommands.end()) {
        SendToView(FindLinkTarget(T::Report, arg, true, false), report->second);
    } else if (name == "Open Database") {
        if (arg.empty())
            SendToMain(cmd::OpenFormDatabase);
        else
            FindLinkTarget(T::Validation, arg, true, true);
    } else if (const auto record = recordCommands.find(name); record != recordCommands.end()) {
        SendToView(FindLinkTarget(T::Validation, arg, false, false), record->second);
    } else if (name == "Find Record") {
        wxView* view = FindLinkTarget(T::Validation, arg, true, true);
        if (!view)
            return;
        // Both the field and the value must be given: field Name and value Smith make the text
        // "[Name] = Smith"; otherwise the view's own Find Record command runs.
        if (!command.argument2.empty() && !command.argument3.empty()) {
            // The verification view finds the first record whose field holds the value.
            CViewCommandEvent event(EVT_ORDAVO_VIEW_COMMAND, ToWx(name),
                                    ToWx("[" + command.argument2 + "] = " + command.argument3));
            view->ProcessEvent(event);
        } else {
            SendToView(view, cmd::FindRecord);
        }
    } else if (name == "Show Tutorial On Startup") {
        // Only the exact text "TRUE" stores 1; any other argument, "true" included, stores 0, and
        // a failed write is reported to the user.
        if (!WriteSettingInt(Setting::ShowTutorialOnStart, arg == "TRUE" ? 1 : 0))
            SaySettingsNotWritten();
    } else {
        ShowMessage("Error: Unknown HTML command!", MB_OK | MB_ICONEXCLAMATION);
    }
}

} // namespace reports
