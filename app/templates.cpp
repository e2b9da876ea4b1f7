#include "app/templates.h"

#include "designer/formsview.h"
#include "formmodel/formdocument.h"
#include "shell/doctemplates.h"

void RegisterDocTemplates(wxDocManager& manager)
{
    // The template adds itself to the manager, which owns it.
    new CMultiExtDocTemplate(&manager, kFormTemplateId, CLASSINFO(CFormsWxDocument), CLASSINFO(CFormsView));
}
