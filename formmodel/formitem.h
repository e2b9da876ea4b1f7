// The base of every drawable form item and what an item needs of the form it
// stands on. Positions and sizes of items are doubles in inches; the cached
// rectangle and move deltas are in form units (units per inch of the form).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/strings.h" // RoundToInt
#include "platform/archive/archive.h"
#include "platform/dc/gdi.h" // pen styles (PS_INSIDEFRAME) of the device context
#include "platform/win32types.h"

class CDC;
class CFormItem;

// Colour in which a selected item draws.
constexpr COLORREF kSelectedColor = 0xB400FF;

// What an item asks of its form document when it moves or is edited.
class CItemHost {
public:
    virtual ~CItemHost() = default;
    virtual int UnitsPerInch() const = 0;
    virtual bool SnapToGrid() const = 0;
    // Grid step in inches.
    virtual double GridSize() const = 0;
    // May the item stand at rect (form units)? Shows its own messages.
    virtual BOOL ValidateItemRect(CFormItem* item, const RECT& rect, BOOL checkOutside, BOOL interactive) = 0;
    virtual void SetModifiedFlag(BOOL modified = TRUE) = 0;
    // An item that carries a database column changed its value type.
    virtual void SetItemsChanged() = 0;
    virtual void UpdateAllViews() {}
};

// Truncates toward zero, as inches times units per inch become form units;
// values beyond the int range are held at its ends, NaN gives 0.
int TruncToInt(double v) noexcept;
int ClampToInt(long long v) noexcept;

class CFormItem : public CObject {
public:
    ~CFormItem() override = default;

    // Base record of all item classes (abstract, never stored, not registered).
    static const CRuntimeClass& classRecord() noexcept;

    virtual std::unique_ptr<CFormItem> Clone() const = 0;
    virtual void Draw(CDC* dc);
    virtual BOOL Validate(int) { return TRUE; }
    // Moves by a delta in form units; FALSE, with nothing changed, when the
    // host refuses the new place.
    virtual BOOL Move(CItemHost* host, int dx, int dy) = 0;
    virtual BOOL Resize(CItemHost*, int, int)
    {
        m_recalc = TRUE;
        return TRUE;
    }

    void SetSelected(BOOL selected) noexcept { m_selected = selected; }
    BOOL ToggleSelected() noexcept { return m_selected = !m_selected; }
    BOOL IsSelected() const noexcept { return m_selected; }
    COLORREF GetColor() const noexcept { return m_color; }
    void SetColor(COLORREF c) noexcept { m_color = c; }
    BOOL HasGroup() const noexcept { return !m_groupName.empty(); }
    std::string GetGroupName() const { return m_groupName; }
    void SetGroupName(std::string_view group) { m_groupName = group; }
    // The name, or the name, a colon and the group name when grouped.
    std::string GetDisplayName() const;

    RECT m_rect{};            // form units, cached; recomputed by Draw while m_recalc
    COLORREF m_color = 0;
    std::string m_name;
    BOOL m_selected = FALSE;  // never stored
    BOOL m_recalc = TRUE;
    BOOL m_editable = TRUE;
    std::string m_groupName;

protected:
    CFormItem() = default;
    CFormItem(const CFormItem&) = default;
    CFormItem& operator=(const CFormItem&) = default;

    // The shared move: checks the offset rectangle with the host, moves the
    // given x and y coordinates by the delta in inches, snaps them to the grid
    // when the host asks for it, and sets m_recalc. moveRect also offsets m_rect
    // (its edges held within the int range).
    BOOL MoveCoordinates(CItemHost* host, int dx, int dy, std::initializer_list<double*> xs,
                         std::initializer_list<double*> ys, bool moveRect = false);
    // Base members in the common stored order: name, colour, editable.
    void ReadNameColorEditable(CArchive& ar);
    void WriteNameColorEditable(CArchive& ar) const;
    // What every load ends with.
    void LoadDone() noexcept
    {
        m_selected = FALSE;
        m_recalc = TRUE;
    }
    // Clone helper: the copy's cached rectangle and group come from this item.
    void CopyPlacementTo(CFormItem& clone) const;
};

// Class record of a concrete item class T (dynamically creatable).
template <class T>
CRuntimeClass MakeItemClass(const char* name, UINT schema)
{
    return CRuntimeClass{name, schema, [] { return std::unique_ptr<CObject>(new T); }, &CFormItem::classRecord(), true};
}

// Declares the record functions of a serializable class.
#define ORDAVO_DECLARE_SERIAL()                                        \
    static const CRuntimeClass& classRecord() noexcept;                \
    const CRuntimeClass* GetRuntimeClass() const noexcept override     \
    {                                                                  \
        return &classRecord();                                         \
    }
