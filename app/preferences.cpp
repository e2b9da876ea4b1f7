#include "app/preferences.h"

#include <wx/docview.h>
#include <wx/weakref.h>

#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/doctemplates.h"

namespace {

// The one report page that stays open when the report folders move.
constexpr const char* kQuickReference = "Quick Reference Guide.htm";

bool IsOfKind(wxDocument& doc, PrefsDocuments kind)
{
    auto* templ = dynamic_cast<CMultiExtDocTemplate*>(doc.GetDocumentTemplate());
    const int id = templ ? templ->ResourceId() : 0;
    switch (kind) {
    case PrefsDocuments::Forms: return id == kFormTemplateId;
    case PrefsDocuments::FormValidations: return id == kFormValidationTemplateId;
    case PrefsDocuments::ImageForms: return id == kXFormImageTemplateId;
    case PrefsDocuments::HtmlReports:
        return id == kHtmlReportTemplateId && FromWx(doc.GetUserReadableName()) != kQuickReference;
    }
    return false;
}

} // namespace

PreferencesHost::Closed CloseDocumentsOfKind(wxDocManager& manager, PrefsDocuments kind,
                                             const std::string& question)
{
    if (ShowMessage(question, MB_YESNO) != IDYES)
        return PreferencesHost::Closed::Declined;
    bool cancelled = false;
    // A form closes the pages it took: each document is looked at only while
    // it is still there.
    const wxDocVector docs = manager.GetDocumentsVector();
    std::vector<wxWeakRef<wxDocument>> left(docs.begin(), docs.end());
    for (wxWeakRef<wxDocument>& doc : left) {
        if (!doc || !IsOfKind(*doc, kind))
            continue;
        // Report pages are closed without a prompt.
        if (kind == PrefsDocuments::HtmlReports)
            doc->Modify(false);
        if (!manager.CloseDocument(doc.get()))
            cancelled = true;
    }
    return cancelled ? PreferencesHost::Closed::Cancelled : PreferencesHost::Closed::Done;
}
