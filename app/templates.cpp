#include "app/templates.h"

#include "designer/formsview.h"
#include "designer/itemdialogs.h"
#include "documents/formdocument.h"
#include "documents/imagedoc.h"
#include "documents/imageview.h"
#include "documents/ximagedoc.h"
#include "documents/ximageview.h"
#include "reports/htmldoc.h"
#include "reports/htmlreport.h"
#include "reports/linkcommands.h"
#include "shell/doctemplates.h"
#include "verification/formsvalview.h"

void RegisterDocTemplates(wxDocManager& manager)
{
    // Each template adds itself to the manager, which owns it.
    new CMultiExtDocTemplate(&manager, kFormTemplateId, CLASSINFO(CFormsWxDocument), CLASSINFO(CFormsView));
    new CMultiExtDocTemplate(&manager, kFormValidationTemplateId, CLASSINFO(CFormsWxDocument),
                             CLASSINFO(CFormsValView));
    // The older page document: no extension claims it and File > Open, which
    // goes by the file-type table, never leads to it; only code opens one.
    auto* formImage =
        new CMultiExtDocTemplate(&manager, kFormImageTemplateId, CLASSINFO(CImageDoc), CLASSINFO(CImageView));
    formImage->SetFileFilter("*.fim;*.bmp");
    formImage->SetFlags(wxTEMPLATE_VISIBLE);
    new CMultiExtDocTemplate(&manager, kHtmlReportTemplateId, CLASSINFO(CHtmlDoc), CLASSINFO(CHtmlReport));
    new CMultiExtDocTemplate(&manager, kXFormImageTemplateId, CLASSINFO(CXImageDoc), CLASSINFO(CXImageView));
    // The designer's item dialogs open over the view's window.
    SetItemDialogsFactory(AttributeDialogsFor);
    reports::SetFormDatabaseOpener(OpenValidationDatabase);
}

bool OpenValidationDatabase(wxDocument& doc)
{
    auto* form = dynamic_cast<CFormsWxDocument*>(&doc);
    if (!form || !form->Form().Database().OpenDatabase(FALSE))
        return false;
    form->UpdateAllViews();
    return true;
}
