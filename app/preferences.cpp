/*
 * Closes the documents of one kind for the preferences sheet. A document's kind is read from the
 * resource id of its template, and HTML reports leave out the quick reference page. The chosen
 * documents have their save prompts first and are then closed without further questions.
 */
#include "app/preferences.h"

#include <vector>

#include <wx/docview.h>

#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/docmanager.h"
#include "shell/doctemplates.h"

namespace {

// The one report page that stays open when the report folders move.
constexpr const char* kQuickReference = "Quick Reference Guide.htm";

bool IsOfKind(wxDocument& doc, PrefsDocuments kind)
{
    auto* templ = dynamic_cast<CMultiExtDocTemplate*>(doc.GetDocumentTemplate());
    // A template that is not a CMultiExtDocTemplate is compared with id 0.
    const int id = templ ? templ->ResourceId() : 0;
    switch (kind) {
    case PrefsDocuments::Forms: return id == kFormTemplateId;
    case PrefsDocuments::FormValidations: return id == kFormValidationTemplateId;
    case PrefsDocuments::ImageForms: return id == kXFormImageTemplateId;
    case PrefsDocuments::HtmlReports:
        // The report page is recognised by its readable name, so the quick reference stays open
        // while the other reports close.
        return id == kHtmlReportTemplateId && FromWx(doc.GetUserReadableName()) != kQuickReference;
    }
    return false;
}

} // namespace

PreferencesHost::Closed CloseDocumentsOfKind(wxDocManager& manager, PrefsDocuments kind,
                                             const std::string& question)
{
    // Any answer but Yes returns before any document is looked at.
    if (ShowMessage(question, MB_YESNO) != IDYES)
        return PreferencesHost::Closed::Declined;
    // The set is collected before anything is saved or closed, so the prompts and the closing work
    // on one fixed list.
    std::vector<wxDocument*> chosen;
    for (wxDocument* doc : manager.GetDocumentsVector())
        if (IsOfKind(*doc, kind))
            chosen.push_back(doc);
    // Every modified one is asked about before any closes; report pages are
    // closed without a question.
    if (kind != PrefsDocuments::HtmlReports && !SaveAllModified(chosen))
        return PreferencesHost::Closed::Cancelled;
    // For the other kinds this is reached only when no save prompt was cancelled.
    CloseWithoutQuestions(manager, chosen);
    return PreferencesHost::Closed::Done;
}
