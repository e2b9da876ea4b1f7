// Form > Move: moves the selection to a starting position or by an amount.
// Lengths show in centimetres in a metric form. With several items selected
// the dialog is forced into By Amount mode and the choice is locked.
#pragma once

#include "designer/dialogs/attribdialog.h"

class CFormsDoc;

class CMoveItemDeltaDlg : public formdialogs::CAttribDialog {
public:
    enum Id { kDeltaX = 4121, kDeltaY = 4122, kStartX = 4123, kStartY = 4124, kByAmount = 4125 };
    // startX, startY: the one selected item's position in inches (0 for several).
    CMoveItemDeltaDlg(wxWindow* parent, const CFormsDoc& doc, double startX, double startY, bool forceByAmount);

    // After OK, in inches.
    bool m_byAmount = false;
    double m_startX = 0, m_startY = 0, m_deltaX = 0, m_deltaY = 0;

private:
    bool OnOK() override;
    void OnByAmount();

    bool m_metric;
    bool m_forced;
};
