// The attribute dialogs through which the form document creates and edits
// items. The designer implements them with real dialogs; tests script them.
// Each method gets the dialog's values filled in and returns true for OK,
// with the values the user confirmed.
#pragma once

#include <string>

#include "formmodel/checkbox.h"
#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "platform/win32types.h"

class CFormsDoc;

struct TextDialogData {
    std::string name;
    std::string text;
    double x = 0, y = 0;
    LOGFONT font{};
    std::string pointSize; // as typed
    COLORREF color = 0;
    int horizontal = 0;    // 0 left, 1 centre, 2 right
    int vertical = 0;      // 0 top, 1 centre, 2 bottom
};

struct LineDialogData {
    std::string name;
    double x = 0, y = 0;
    double length = 0;
    BOOL vertical = FALSE;
    int penWidth = 0;
    COLORREF color = 0;
};

struct BoxDialogData {
    std::string name;
    double x = 0, y = 0, width = 0, height = 0;
    int penWidth = 0;
    COLORREF color = 0;
    BOOL fill = FALSE;
    COLORREF fillColor = 0xFFFFFF;
};

// Image boxes and barcode boxes.
struct CaptureDialogData {
    std::string name;
    double x = 0, y = 0, width = 0, height = 0;
    int penWidth = 0;
    COLORREF color = 0;
    std::string title;
    LOGFONT titleFont{};
    std::string titlePointSize; // as typed
    COLORREF titleColor = 0;
    std::string borderWidth;    // as typed
    COLORREF borderColor = 0;
};

struct RegMarkDialogData {
    std::string name;
    double x = 0, y = 0;
    double radius1 = 0.01, radius2 = 0.04, radius3 = 0.07;
    int red = 0, green = 0, blue = 0;
    int lineWidth = 10;
};

class ItemEditor {
public:
    virtual ~ItemEditor() = default;
    // Centre of the visible part of the form, in form units.
    virtual POINT ViewCentre() = 0;
    virtual bool EditText(CFormsDoc& doc, TextDialogData& data) = 0;
    // textBox is the item being edited, or null for a new one.
    virtual bool EditTextBox(CFormsDoc& doc, const CTextBox* textBox, TextBoxAttributes& data) = 0;
    virtual bool EditCheckBox(CFormsDoc& doc, const CCheckBox* checkBox, CheckBoxAttributes& data) = 0;
    virtual bool EditLine(CFormsDoc& doc, LineDialogData& data) = 0;
    virtual bool EditBox(CFormsDoc& doc, BoxDialogData& data) = 0;
    // item is the image box or barcode box being edited, or null for a new one.
    virtual bool EditImageBox(CFormsDoc& doc, const CFormItem* item, CaptureDialogData& data) = 0;
    virtual bool EditBarCodeBox(CFormsDoc& doc, const CFormItem* item, CaptureDialogData& data) = 0;
    virtual bool EditBitmap(CFormsDoc& doc, BitmapAttributes& data) = 0;
    virtual bool EditRegMark(CFormsDoc& doc, RegMarkDialogData& data) = 0;
};
