// Ordavo: the application object and its start-up.
#include <wx/wx.h>

class OrdavoApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Ordavo");
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(OrdavoApp);
