/*
 * Runs the Move dialog, where the user either types a new starting position for the selection or a
 * delta to move it by. The By Amount check box decides which pair of edits is live, and OnByAmount
 * keeps their enabled state in step with it. OnOK reads only the live pair, converts it from the
 * shown units back to inches, and writes it to the public result fields.
 */
#include "designer/dialogs/moveitemdlg.h"

#include "formmodel/formsdoc.h"

using namespace formdialogs;

CMoveItemDeltaDlg::CMoveItemDeltaDlg(wxWindow* parent, const CFormsDoc& doc, double startX, double startY,
                                     bool forceByAmount)
    : CAttribDialog(parent, "Move Item DeltaXY", 96),
      m_byAmount(forceByAmount),
      m_startX(startX),
      m_startY(startY),
      m_metric(doc.m_metricUnits == 1),
      m_forced(forceByAmount)
{
    wxFlexGridSizer* grid = Grid();
    grid->AddSpacer(0);
    wxCheckBox* byAmount = Check(grid, "By Amount", kByAmount, m_byAmount);
    Edit(grid, "Starting X", kStartX, FormatNumber(Shown(startX, m_metric)));
    Edit(grid, "Starting Y", kStartY, FormatNumber(Shown(startY, m_metric)));
    Edit(grid, "Delta X", kDeltaX, "0");
    Edit(grid, "Delta Y", kDeltaY, "0");
    Finish(grid);
    // When forced, m_byAmount is already true, so the check box starts ticked and is only locked
    // here.
    if (m_forced)
        byAmount->Disable();
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnByAmount(); }, kByAmount);
    // Sets the first enabled state; the bound handler runs only on later clicks.
    OnByAmount();
}

void CMoveItemDeltaDlg::OnByAmount()
{
    // m_forced wins over the box, so a locked dialog never enables the start edits.
    const bool byAmount = m_forced || static_cast<wxCheckBox*>(Control(kByAmount))->GetValue();
    Control(kDeltaX)->Enable(byAmount);
    Control(kDeltaY)->Enable(byAmount);
    Control(kStartX)->Enable(!byAmount);
    Control(kStartY)->Enable(!byAmount);
}

bool CMoveItemDeltaDlg::OnOK()
{
    DataExchange dx;
    const bool byAmount = m_forced || static_cast<wxCheckBox*>(Control(kByAmount))->GetValue();
    double a = 0, b = 0;
    if (byAmount) {
        // Deltas may be negative, from -14 to 14, while a start position must lie between 0.25 and
        // 14.
        a = dx.Double(Control(kDeltaX), -14, 14);
        b = dx.Double(Control(kDeltaY), -14, 14);
    } else {
        a = dx.Double(Control(kStartX), 0.25, 14);
        b = dx.Double(Control(kStartY), 0.25, 14);
    }
    if (dx.Failed())
        return false;
    // Only the live pair is written; in By Amount mode m_startX/Y keep the values given to the
    // constructor.
    m_byAmount = byAmount;
    if (byAmount) {
        m_deltaX = Stored(a, m_metric);
        m_deltaY = Stored(b, m_metric);
    } else {
        m_startX = Stored(a, m_metric);
        m_startY = Stored(b, m_metric);
    }
    return true;
}
