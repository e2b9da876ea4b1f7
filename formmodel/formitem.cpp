/*
 * Holds the base behaviour shared by every form item: int conversions that saturate instead of
 * overflowing, the abstract base class record, the display name, the common move, and the name,
 * colour and editable fields in stored order. A concrete item's Move passes pointers to its own
 * inch coordinates to MoveCoordinates, which asks the host before changing anything. Its Load and
 * Store must call ReadNameColorEditable and WriteNameColorEditable at the same point.
 */
#include "formmodel/formitem.h"

#include <climits>
#include <cmath>

int TruncToInt(double v) noexcept
{
    // NaN is the only value that compares unequal to itself.
    if (!(v == v))
        return 0;
    // The range is checked before the cast because casting an out-of-range double to int is
    // undefined; 3e9 gives INT_MAX.
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

int ClampToInt(long long v) noexcept
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

const CRuntimeClass& CFormItem::classRecord() noexcept
{
    // The null creation function means this record cannot make an object; concrete records from
    // MakeItemClass name it as their base.
    static const CRuntimeClass record{"CFormItem", 0xFFFF, nullptr, &CObject::classRecord(), true};
    return record;
}

std::string CFormItem::GetDisplayName() const
{
    if (m_groupName.empty())
        return m_name;
    return m_name + ":" + m_groupName;
}

BOOL CFormItem::MoveCoordinates(CItemHost* host, int dx, int dy, std::initializer_list<double*> xs,
                                std::initializer_list<double*> ys, bool moveRect)
{
    // The rectangle may come from the file as it was stored (an item drawing
    // skips); its edges stay within the int range.
    const auto offset = [](LONG edge, int d) { return ClampToInt(static_cast<long long>(edge) + d); };
    RECT moved{offset(m_rect.left, dx), offset(m_rect.top, dy), offset(m_rect.right, dx), offset(m_rect.bottom, dy)};
    // The host is asked before anything changes, so a refusal leaves the coordinates and m_rect as
    // they were.
    if (!host->ValidateItemRect(this, moved, FALSE, TRUE))
        return FALSE;
    const double u = host->UnitsPerInch();
    // Form units divided by units per inch give inches: dx 250 at 1000 units per inch adds 0.25.
    for (double* x : xs)
        *x += dx / u;
    for (double* y : ys)
        *y += dy / u;
    if (host->SnapToGrid()) {
        const double grid = host->GridSize();
        if (grid > 0) {
            for (double* x : xs)
                *x = RoundToInt(*x / grid) * grid;
            for (double* y : ys)
                *y = RoundToInt(*y / grid) * grid;
        }
    }
    if (moveRect)
        m_rect = moved;
    // Draw rebuilds the cached rectangle from the moved coordinates.
    m_recalc = TRUE;
    return TRUE;
}

void CFormItem::ReadNameColorEditable(CArchive& ar)
{
    m_name = ar.ReadString();
    m_color = ar.ReadDword();
    m_editable = ar.ReadInt();
}

void CFormItem::WriteNameColorEditable(CArchive& ar) const
{
    ar.WriteString(m_name);
    ar.WriteDword(m_color);
    ar.WriteInt(m_editable);
}

void CFormItem::CopyPlacementTo(CFormItem& clone) const
{
    clone.m_rect = m_rect;
    clone.SetGroupName(m_groupName);
}
