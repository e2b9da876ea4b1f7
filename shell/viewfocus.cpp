#include "shell/viewfocus.h"

#include <utility>

#include <wx/docview.h>
#include <wx/weakref.h>
#include <wx/window.h>

void TakeKeysOnActivation(wxView& view, wxWindow& canvas, std::function<bool()> mayTake)
{
    canvas.SetFocus();
    // Pending calls go with the view when it is destroyed first.
    view.CallAfter([&view, canvas = wxWeakRef<wxWindow>(&canvas), mayTake = std::move(mayTake)] {
        wxDocManager* manager = view.GetDocumentManager();
        if (canvas && manager && manager->GetCurrentView() == &view && (!mayTake || mayTake()))
            canvas->SetFocus();
    });
}
