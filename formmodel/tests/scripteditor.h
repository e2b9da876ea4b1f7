// Attribute dialogs for tests: each dialog runs the test's script on the
// values it was opened with; no script means Cancel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formmodel/formsdoc.h"
#include "formmodel/itemeditor.h"

struct ScriptedEditor : ItemEditor {
    template <class T>
    using Script = std::function<bool(T&)>;

    POINT centre{4000, 5000};
    Script<TextDialogData> text;
    Script<TextBoxAttributes> textBox;
    Script<CheckBoxAttributes> checkBox;
    Script<LineDialogData> line;
    Script<BoxDialogData> box;
    Script<CaptureDialogData> imageBox;
    Script<CaptureDialogData> barCodeBox;
    Script<BitmapAttributes> bitmap;
    Script<RegMarkDialogData> regMark;
    std::vector<std::string> opened; // dialog names, in order

    POINT ViewCentre() override { return centre; }
    bool EditText(CFormsDoc&, TextDialogData& d) override { return run("text", text, d); }
    bool EditTextBox(CFormsDoc&, const CTextBox*, TextBoxAttributes& d) override { return run("textBox", textBox, d); }
    bool EditCheckBox(CFormsDoc&, const CCheckBox*, CheckBoxAttributes& d) override
    {
        return run("checkBox", checkBox, d);
    }
    bool EditLine(CFormsDoc&, LineDialogData& d) override { return run("line", line, d); }
    bool EditBox(CFormsDoc&, BoxDialogData& d) override { return run("box", box, d); }
    bool EditImageBox(CFormsDoc&, const CFormItem*, CaptureDialogData& d) override { return run("imageBox", imageBox, d); }
    bool EditBarCodeBox(CFormsDoc&, const CFormItem*, CaptureDialogData& d) override { return run("barCodeBox", barCodeBox, d); }
    bool EditBitmap(CFormsDoc&, BitmapAttributes& d) override { return run("bitmap", bitmap, d); }
    bool EditRegMark(CFormsDoc&, RegMarkDialogData& d) override { return run("regMark", regMark, d); }

private:
    template <class T>
    bool run(const char* name, const Script<T>& script, T& data)
    {
        opened.push_back(name);
        return script ? script(data) : false;
    }
};

// A catalogue of the test's own.
struct FakeCatalogue : FormIdCatalogue {
    std::vector<CatalogueForm> forms;
    std::vector<CatalogueForm> Forms() override { return forms; }
    // A form read whole, or one that broke off (with the ID read before the break, if any).
    void Add(const std::string& title, const std::string& formId, bool complete = true)
    {
        CatalogueForm form;
        form.path = "/forms/" + title + ".crf";
        form.title = title;
        form.formId = formId;
        form.complete = complete;
        forms.push_back(form);
    }
};

// Display names of the items from the back to the front.
inline std::vector<std::string> Names(const CFormsDoc& doc)
{
    std::vector<std::string> names;
    for (const auto& item : doc.m_items)
        names.push_back(item->GetDisplayName());
    return names;
}

// What the designer's Delete command does: one record of kind Add for every
// selected group and ungrouped item.
inline void DeleteSelection(CFormsDoc& doc)
{
    auto owned = std::make_unique<CUndoRecord>(UndoKind::Add);
    CUndoRecord* record = owned.get();
    doc.PushUndo(std::move(owned));
    for (const std::string& g : doc.GetSelectedGroupNames())
        doc.DeleteItemOrGroup(record, doc.FindGroup(g)->m_members.front());
    std::vector<CFormItem*> ungrouped;
    for (const auto& i : doc.m_items)
        if (i->IsSelected() && !i->HasGroup())
            ungrouped.push_back(i.get());
    for (CFormItem* i : ungrouped)
        doc.DeleteItemOrGroup(record, i);
    doc.SetModifiedFlag(TRUE);
}

// A document with no catalogue of the form folder behind it.
struct TestDoc : CFormsDoc {
    FakeCatalogue catalogue;
    ScriptedEditor editor;
    TestDoc()
    {
        SetCatalogue(&catalogue);
        SetEditor(&editor);
    }
};
