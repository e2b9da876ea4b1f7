// The attribute dialogs of the simpler items: static text, line, box, bitmap,
// image box, barcode box and registration mark. Each is built over the
// values the form model hands to its ItemEditor (an existing item's, or the
// defaults of a new one) and, after OK, holds the confirmed values there.
// Lengths show in centimetres in a metric form (the registration mark always
// in inches); the range checks take the same numbers in both units.
#pragma once

#include <vector>

#include "designer/dialogs/attribdialog.h"
#include "formmodel/itemeditor.h"

class CFormsDoc;

class CTextAttrDlg : public formdialogs::CAttribDialog {
public:
    enum Id { kStartX = 4082, kStartY = 4083, kLeft = 4085, kCenter = 4086, kRight = 4087, kTop = 4088,
              kVCenter = 4089, kBottom = 4090, kColor = 4091, kColors = 4092, kText = 4093, kFontName = 4094,
              kFont = 4095, kFontSize = 4096 };
    CTextAttrDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, TextDialogData& data);

private:
    bool OnOK() override;
    void OnFont();

    TextDialogData& m_data;
    LOGFONT m_font;
    bool m_metric;
    double m_totalHeight;
    std::vector<wxRadioButton*> m_horizontal, m_vertical;
};

class CLineAttributesDlg : public formdialogs::CAttribDialog {
public:
    enum Id { kStartX = 4101, kStartY = 4102, kWidth = 4108, kColor = 4110, kColors = 4111, kLength = 4112,
              kVertical = 4113 };
    CLineAttributesDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, LineDialogData& data);

private:
    bool OnOK() override;

    LineDialogData& m_data;
    bool m_metric;
    double m_totalHeight;
};

class CBoxAttributeDlg : public formdialogs::CAttribDialog {
public:
    enum Id { kStartX = 4001, kStartY = 4002, kOutlineWidth = 4003, kWidth = 4004, kHeight = 4005,
              kOutlineColor = 4006, kOutlineColors = 4007, kFillColor = 4008, kFillColors = 4009, kFill = 4010 };
    CBoxAttributeDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, BoxDialogData& data);

private:
    bool OnOK() override;

    BoxDialogData& m_data;
    bool m_metric;
    double m_totalHeight;
};

class CBitmapElementDlg : public formdialogs::CAttribDialog {
public:
    enum Id { kStartX = 4171, kStartY = 4172, kWidth = 4173, kHeight = 4174, kFileName = 4175, kBrowse = 4176 };
    // editing: the dialog edits a bitmap item of the form (else it makes one).
    CBitmapElementDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, BitmapAttributes& data, bool editing);

private:
    bool OnOK() override;
    void OnBrowse();
    bool ReadNumbers(DataExchange& dx, double& x, double& y, double& w, double& h);

    BitmapAttributes& m_data;
    bool m_metric;
    bool m_editing;
    double m_totalHeight;
};

// The image box dialog, and with kBarCode the barcode box dialog (its ids 20 higher).
class CImageBoxAttributeDlg : public formdialogs::CAttribDialog {
public:
    enum Id { kStartX = 5011, kStartY = 5012, kBoxWidth = 5013, kWidth = 5014, kHeight = 5015, kBoxColor = 5016,
              kBoxColors = 5017, kFieldName = 5018, kTitle = 5019, kFontName = 5020, kFontSize = 5021,
              kTitleColor = 5022, kTitleColors = 5023, kFont = 5024, kBorderWidth = 5025, kBorderColor = 5026,
              kBorderColors = 5027 };
    static constexpr int kBarCodeOffset = 20;
    enum class Kind { ImageBox, BarCode };
    // item: the box being edited, or null for a new one.
    CImageBoxAttributeDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, const CFormItem* item,
                          CaptureDialogData& data, Kind kind = Kind::ImageBox);
    // The id of a control of this dialog's kind.
    int Id(int imageBoxId) const noexcept { return imageBoxId + m_offset; }

private:
    bool OnOK() override;
    void OnFont();

    const CFormsDoc& m_doc;
    const CFormItem* m_item;
    CaptureDialogData& m_data;
    LOGFONT m_font;
    int m_offset;
    bool m_metric;
    double m_totalHeight;
};

class CBarCodeBoxAttributeDlg : public CImageBoxAttributeDlg {
public:
    CBarCodeBoxAttributeDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, const CFormItem* item,
                            CaptureDialogData& data)
        : CImageBoxAttributeDlg(parent, ppi, doc, item, data, Kind::BarCode)
    {
    }
};

class CAddRegMarkDlg : public formdialogs::CAttribDialog {
public:
    enum Id { kCenterX = 4151, kCenterY = 4152, kRadius2 = 4153, kRadius1 = 4154, kRadius3 = 4155, kRed = 4156,
              kGreen = 4157, kBlue = 4158, kLineWidth = 4159, kItemId = 4160 };
    CAddRegMarkDlg(wxWindow* parent, const CFormsDoc& doc, const CFormItem* item, RegMarkDialogData& data);

private:
    bool OnOK() override;

    const CFormsDoc& m_doc;
    const CFormItem* m_item;
    RegMarkDialogData& m_data;
    double m_totalHeight;
};
