// Long seeded runs of clicks, drags, keys, typed default values and editing
// commands (the Add and Edit commands with their dialogs' values as they stand
// or picked at random, Edit Value, Form Attributes with another page count,
// size and margin) on a form in the designer: whatever the order, the form
// stays whole (each page keeps its form-ID box, which the user cannot edit;
// every group member is an item of the form in that group, every grouped item
// has its group; no two items share a name, by which undo and redo find them),
// the form saves and reads back to the same file and nothing reads freed
// memory.
#include "designer/tests/designerfixture.h"

#include <deque>
#include <iterator>
#include <random>
#include <set>

#include "designer/dialogs/formattribdlg.h"
#include "designer/itemdialogs.h"
#include "shell/commandids.h"
#include "shell/dataexchange.h"
#include "testsupport/dialogmonkey.h"

#include <wx/choice.h>

namespace {

// What must hold of a form after any sequence of edits (its items measured);
// empty when it does.
std::string Broken(const CFormsDoc& doc)
{
    std::set<const CFormItem*> items;
    for (const auto& item : doc.m_items)
        items.insert(item.get());
    std::set<std::string> groups, names;
    for (const auto& group : doc.m_groups) {
        groups.insert(group->m_groupName);
        for (const CFormItem* member : group->m_members) {
            if (!items.count(member))
                return "group " + group->m_groupName + " holds an item that is not on the form";
            if (member->GetGroupName() != group->m_groupName)
                return "group " + group->m_groupName + " holds an item of group " + member->GetGroupName();
        }
    }
    for (int page = 1; page <= doc.m_pageCount; ++page) {
        const CFormItem* box = doc.FindItem("FormIDNumber" + std::to_string(page));
        if (!box || !doc.IsItemOnPage(box, page) || box->m_editable)
            return "page " + std::to_string(page) + " has no form-ID box of its own, out of the user's reach";
    }
    for (const auto& item : doc.m_items) {
        if (item->HasGroup() && !groups.count(item->GetGroupName()))
            return item->GetDisplayName() + " names a group the form does not have";
        if (!names.insert(item->GetDisplayName()).second)
            return "two items are named " + item->GetDisplayName();
    }
    return {};
}

// The form saved, read back into a document of its own and saved again:
// empty when both files are the same and the form read back is whole.
std::string RoundTripBroken(CFormsDoc& doc)
{
    const std::vector<BYTE> saved = doc.SaveToBytes();
    CFormsDoc again;
    again.SetCatalogue(nullptr);
    try {
        again.LoadFromBytes(saved);
    } catch (const std::exception& e) {
        return std::string("the saved form does not read back: ") + e.what();
    }
    if (again.m_items.size() != doc.m_items.size())
        return "the saved form reads back with " + std::to_string(again.m_items.size()) + " items of " +
               std::to_string(doc.m_items.size());
    if (again.SaveToBytes() != saved)
        return "the form read back saves to other bytes";
    return {};
}

std::string Text(POINT p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

} // namespace

TEST_F(DesignerTest, LongRunsOfRandomEditsKeepTheFormWhole)
{
    const int commands[] = {cmd::Undo,          cmd::Redo,          wxID_COPY,
                            wxID_CUT,           wxID_PASTE,         cmd::SelectAll,
                            cmd::DeselectAll,   cmd::DeleteObject,  cmd::GroupSelectedItems,
                            cmd::UngroupSelectedItems, cmd::DuplicateGroup, cmd::SendToBack,
                            cmd::SendToFront,   cmd::SnapToGrid,    cmd::ZoomIn,
                            cmd::ZoomOut,       cmd::HideSelectedValues, cmd::ShowSelectedValues,
                            cmd::CreateGroupBox, cmd::EditObject, cmd::AddBox, cmd::AddLine, cmd::AddText,
                            cmd::AddCheckbox,  cmd::AddTextbox, cmd::AddImageBox, cmd::AddBarCodeBox, cmd::EditValue};
    const int keys[] = {WXK_DELETE, WXK_ESCAPE, WXK_TAB, WXK_RETURN};
    // Every dialog is accepted: Form Attributes with the page count, size and
    // margin asked for, the others as they stand or with random values.
    ordavo::testsupport::AcceptEveryDialog dialogs;
    std::string pages = "1", top = "0";
    int pageSize = 0;
    dialogs.prepare = [&](wxDialog& dialog) {
        auto* attributes = dynamic_cast<CFormAttribDlg*>(&dialog);
        if (!attributes)
            return;
        if (auto* sizes = dynamic_cast<wxChoice*>(dialog.FindWindow(CFormAttribDlg::kFormSize))) {
            sizes->SetSelection(pageSize % static_cast<int>(sizes->GetCount()));
            attributes->OnPageSize();
        }
        SetControlText(dialog.FindWindow(CFormAttribDlg::kPages), pages);
        SetControlText(dialog.FindWindow(CFormAttribDlg::kTop), top);
    };
    SetItemDialogsFactory(AttributeDialogsFor);
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        CFormsView* view = NewForm(); // the default marks, title and form-ID boxes
        CFormsDoc& doc = view->Doc();
        doc.m_showGrid = FALSE; // painting the dotted grid on the test display is slow, and no step needs it
        AddBox(doc, "Frame", 1.0, 2.0, 3.0, 1.5);
        AddField(doc, "Name", 1.2, 2.2);
        AddField(doc, "Town", 1.2, 2.8);
        AddField(doc, "Zip", 5.0, 5.0);
        doc.RebuildGroupList();
        view->MeasureItems();
        auto any = [&](std::size_t below) { return static_cast<int>(random() % below); };
        auto point = [&] {
            const int x = any(doc.m_width + 400) - 200;
            return POINT{x, any(doc.m_height + 400) - 200};
        };
        std::deque<std::string> last; // the latest steps, for the message of a failure
        for (int step = 0; step < 1200; ++step) {
            const int what = any(10);
            const bool shift = any(4) == 0, ctrl = any(4) == 0;
            if (what < 3) {
                const POINT at = point();
                last.push_back("click " + Text(at));
                Click(view, at, shift, ctrl);
            } else if (what < 6) {
                const POINT from = point(), to = point();
                last.push_back("drag " + Text(from) + " to " + Text(to));
                Drag(view, from, to, shift, ctrl);
            } else if (what < 8 && view->EditorOpen() && any(2) == 0) {
                // An entry typed into the open value editor.
                const std::string entry = any(2) ? "AB12" : "";
                last.push_back("type '" + entry + "'");
                if (view->Editors().TextEdit().IsOpen())
                    view->Editors().TextEdit().SetText(entry);
            } else if (what < 8) {
                const int key = keys[any(std::size(keys))];
                last.push_back("key " + std::to_string(key));
                Key(view, key, shift);
            } else if (what < 9 && any(4) == 0) {
                // Form Attributes with one to three pages; fewer pages delete
                // the items of the others (answered Yes).
                pages = std::to_string(1 + any(3));
                pageSize = any(12);
                top = any(2) ? "0" : "0.5";
                last.push_back("form attributes, pages " + pages + ", size " + std::to_string(pageSize) + ", top " +
                               top);
                Command(view, cmd::FormAttributes);
            } else {
                const int id = commands[any(std::size(commands))];
                const bool randomValues = any(2) == 0;
                last.push_back("command " + std::to_string(id) + (randomValues ? " with random values" : ""));
                dialogs.random = randomValues ? &random : nullptr;
                if (Enabled(view, id))
                    Command(view, id);
                dialogs.random = nullptr;
            }
            last.back() += shift ? " shift" : "";
            last.back() += ctrl ? " ctrl" : "";
            if (last.size() > 30)
                last.pop_front();
            view->MeasureItems();
            std::string broken = Broken(doc);
            if (broken.empty() && step % 25 == 0)
                broken = RoundTripBroken(doc);
            if (!broken.empty()) {
                std::string trail;
                for (const std::string& s : last)
                    trail += "\n  " + s;
                FAIL() << "seed " << seed << ", step " << step << ": " << broken << "\nafter:" << trail;
            }
        }
        view->GetDocument()->Modify(false);
        view->GetDocument()->DeleteAllViews();
        Pump();
    }
    SetItemDialogsFactory({});
}
