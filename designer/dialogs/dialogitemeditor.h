// The ItemEditor the program installs in the designer: it opens the item
// attribute dialogs over a window and hands the confirmed values back to the
// form model, which applies them through its undo records.
//
// Before any dialog opens, the prepare callback runs (the designer closes its
// in-place value editor there, so no editor is left on an item the dialog
// changes or replaces). The parent window is not owned.
#pragma once

#include <functional>

#include "formmodel/itemeditor.h"

class wxWindow;

class CDialogItemEditor : public ItemEditor {
public:
    struct Host {
        wxWindow* parent = nullptr;
        double screenPPI = 96;
        std::function<POINT()> viewCentre;
        std::function<void()> prepare;
    };
    explicit CDialogItemEditor(Host host);

    POINT ViewCentre() override;
    bool EditText(CFormsDoc& doc, TextDialogData& data) override;
    bool EditTextBox(CFormsDoc& doc, const CTextBox* textBox, TextBoxAttributes& data) override;
    bool EditCheckBox(CFormsDoc& doc, const CCheckBox* checkBox, CheckBoxAttributes& data) override;
    bool EditLine(CFormsDoc& doc, LineDialogData& data) override;
    bool EditBox(CFormsDoc& doc, BoxDialogData& data) override;
    bool EditImageBox(CFormsDoc& doc, const CFormItem* item, CaptureDialogData& data) override;
    bool EditBarCodeBox(CFormsDoc& doc, const CFormItem* item, CaptureDialogData& data) override;
    bool EditBitmap(CFormsDoc& doc, BitmapAttributes& data) override;
    bool EditRegMark(CFormsDoc& doc, RegMarkDialogData& data) override;

private:
    void Prepare();

    Host m_host;
};
