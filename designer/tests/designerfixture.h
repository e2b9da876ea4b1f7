// A main frame with the "Form" document type and its designer view, for the
// designer's tests, with mouse and key input sent straight to a view's window
// so that gestures run the same under any load.
#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/scrolwin.h>

#include "designer/formsview.h"
#include "documents/formdocument.h"
#include "shell/docmanager.h"
#include "shell/doctemplates.h"
#include "shell/mainframe.h"
#include "testsupport/testfolder.h"

class DesignerTest : public ProgramFolderTest {
protected:
    DesignerTest()
        : m_runtime("XDG_RUNTIME_DIR", (m_tmp / "run").string())
    {
        std::filesystem::create_directories(m_tmp / "run");
        m_manager = new CMultiExtDocManager;
        new CMultiExtDocTemplate(m_manager, kFormTemplateId, CLASSINFO(CFormsWxDocument), CLASSINFO(CFormsView));
        m_frame = new CMainFrame(m_manager);
        wxTheApp->SetTopWindow(m_frame);
        m_frame->SetSize(1200, 900);
        m_frame->Show();
        Pump();
    }
    ~DesignerTest() override
    {
        for (wxDocument* doc : m_manager->GetDocumentsVector())
            doc->Modify(false);
        m_manager->CloseDocuments(true);
        m_frame->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        Pump();
        delete m_manager;
    }

    void Pump()
    {
        for (int i = 0; i < 3; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }

    CFormsView* NewForm()
    {
        wxDocument* doc = m_manager->CreateDocument(wxString(), wxDOC_NEW);
        return View(doc);
    }
    CFormsView* Open(const std::filesystem::path& path)
    {
        return View(m_manager->CreateDocument(wxString::FromUTF8(path.string()), wxDOC_SILENT));
    }
    static CFormsView* View(wxDocument* doc)
    {
        auto* view = doc ? dynamic_cast<CFormsView*>(doc->GetFirstView()) : nullptr;
        if (view)
            view->InitialUpdate();
        return view;
    }

    // An empty form: the default form's items taken away.
    CFormsView* EmptyForm()
    {
        CFormsView* view = NewForm();
        view->Doc().m_items.clear();
        view->Doc().RebuildGroupList();
        return view;
    }

    // ---- input ----
    static void Mouse(CFormsView* view, wxEventType type, wxPoint at, bool shift = false, bool ctrl = false,
                      bool left = false)
    {
        wxMouseEvent e(type);
        e.SetPosition(at);
        e.m_shiftDown = shift;
        e.m_controlDown = ctrl;
        e.m_leftDown = left;
        e.SetEventObject(view->Canvas());
        view->Canvas()->GetEventHandler()->ProcessEvent(e);
    }
    // A left-button drag between two points in form units, through a point between them.
    static void Drag(CFormsView* view, POINT from, POINT to, bool shift = false, bool ctrl = false)
    {
        const wxPoint a = view->FormToClient(from), b = view->FormToClient(to);
        Mouse(view, wxEVT_LEFT_DOWN, a, shift, ctrl, true);
        Mouse(view, wxEVT_MOTION, wxPoint((a.x + b.x) / 2, (a.y + b.y) / 2), shift, ctrl, true);
        Mouse(view, wxEVT_MOTION, b, shift, ctrl, true);
        Mouse(view, wxEVT_LEFT_UP, b, shift, ctrl, false);
    }
    static void Click(CFormsView* view, POINT at, bool shift = false, bool ctrl = false)
    {
        Drag(view, at, at, shift, ctrl);
    }
    static void Key(CFormsView* view, int key, bool shift = false)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = key;
        e.m_shiftDown = shift;
        e.SetEventObject(view->Canvas());
        view->Canvas()->GetEventHandler()->ProcessEvent(e);
    }
    // Sends a menu command to the view, as the menus and toolbars do (they
    // name themselves as the event's origin).
    static void Command(CFormsView* view, int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(view->GetFrame());
        view->ProcessEvent(e);
    }
    // The same command from the view's key table, which names no origin.
    static bool KeyCommand(CFormsView* view, int id)
    {
        wxCommandEvent e(wxEVT_MENU, id);
        return view->ProcessEvent(e);
    }
    // Whether the command is enabled now.
    static bool Enabled(CFormsView* view, int id)
    {
        wxUpdateUIEvent e(id);
        e.Enable(false);
        view->ProcessEvent(e);
        return e.GetEnabled();
    }

    // ---- items ----
    static CBox* AddBox(CFormsDoc& doc, const char* name, double x, double y, double w = 1.0, double h = 0.5)
    {
        CBox* box = doc.AddBox(BoxAttributes{.name = name, .x = x, .y = y, .width = w, .height = h, .penWidth = 10});
        box->m_recalc = TRUE;
        return box;
    }
    static CTextBox* AddField(CFormsDoc& doc, const char* name, double x, double y)
    {
        TextBoxAttributes t = TextBoxAttributes::NewField();
        t.m_fieldName = name;
        t.m_fieldFormat = FF_TEXT;
        t.m_verify = FALSE;
        t.m_x = x;
        t.m_y = y;
        t.m_cellWidth = 0.25;
        t.m_cellHeight = 0.3;
        t.m_boxCount = 6;
        return doc.AddTextBox(t, 1);
    }
    static std::vector<std::string> Names(const CFormsDoc& doc)
    {
        std::vector<std::string> names;
        for (const auto& item : doc.m_items)
            names.push_back(item->GetDisplayName());
        return names;
    }
    static POINT Centre(const CFormItem* item)
    {
        return POINT{(item->m_rect.left + item->m_rect.right) / 2, (item->m_rect.top + item->m_rect.bottom) / 2};
    }

    // A new form whose box "Mine" was dragged from 2.0 to 2.3 in (the last
    // undo step), then a plain click that selects the form-ID box alone; the
    // form is marked unmodified.
    CFormsView* FormIdBoxAloneSelectedAfterADrag()
    {
        CFormsView* view = NewForm();
        CFormsDoc& doc = view->Doc();
        CBox* box = AddBox(doc, "Mine", 2.0, 3.0);
        view->MeasureItems();
        const POINT grab = Centre(box);
        Drag(view, grab, POINT{grab.x + 300, grab.y});
        EXPECT_NEAR(box->m_x, 2.3, 1e-9);
        view->MeasureItems();
        Click(view, Centre(doc.FindItem("FormIDNumber1")));
        EXPECT_EQ(view->CountSelected(), 1);
        EXPECT_TRUE(doc.FindItem("FormIDNumber1")->IsSelected());
        doc.SetModifiedFlag(FALSE);
        return view;
    }

    ScopedEnv m_runtime;
    CMultiExtDocManager* m_manager = nullptr;
    CMainFrame* m_frame = nullptr;
};
