#include "app/templates.h"

#include "designer/formsview.h"
#include "documents/formdocument.h"
#include "documents/formsvalview.h"
#include "documents/ximagedoc.h"
#include "documents/ximageview.h"
#include "shell/doctemplates.h"

void RegisterDocTemplates(wxDocManager& manager)
{
    // Each template adds itself to the manager, which owns it.
    new CMultiExtDocTemplate(&manager, kFormTemplateId, CLASSINFO(CFormsWxDocument), CLASSINFO(CFormsView));
    new CMultiExtDocTemplate(&manager, kFormValidationTemplateId, CLASSINFO(CFormsWxDocument),
                             CLASSINFO(CFormsValView));
    new CMultiExtDocTemplate(&manager, kXFormImageTemplateId, CLASSINFO(CXImageDoc), CLASSINFO(CXImageView));
}
