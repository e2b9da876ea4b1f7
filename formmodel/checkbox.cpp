/*
 * Check-box form items: the attributes a new field starts with, and the CCheckBox item that keeps
 * them, clones itself, moves, takes new attributes and reads or writes itself in an archive.
 * Labels are kept as one ";"-separated string and split on demand, and a value's index counts from
 * 1. Store writes every field in one fixed order and Load reads the same order. Load uses the
 * object's schema to supply defaults for fields that older schemas lacked, or to convert those
 * they stored differently, so the two must change together.
 */
#include "formmodel/checkbox.h"

#include <algorithm>

#include "formmodel/items.h"
#include "formmodel/textbox.h"
#include "common/strings.h"

std::vector<std::string> SplitTokens(const std::string& text, const std::string& separator)
{
    std::vector<std::string> out;
    SplitString(out, text, separator);
    return out;
}

CheckBoxAttributes CheckBoxAttributes::NewField()
{
    CheckBoxAttributes a;
    a.m_titleFont = DefaultTextFont();
    a.m_labelFont = a.m_titleFont;
    // The label font gets its own output precision and quality, while the title font keeps the
    // default's.
    a.m_labelFont.lfOutPrecision = 7;
    a.m_labelFont.lfQuality = 2;
    a.m_title = "Title";
    a.m_titleFontSize = 12;
    a.m_labelFontSize = 12;
    a.m_labelPosition = LABEL_RIGHT;
    a.m_borderWidth = 0;
    a.m_boxWidth = 0.15;
    a.m_boxHeight = 0.275;
    a.m_spacing = 0.5;
    a.m_lineWidth = 20;
    a.m_squareShape = FALSE;
    a.m_boxesPerLine = 1;
    a.m_lineSpacing = 0.1;
    a.m_engineMask = DefaultEngineMask();
    a.m_storeAsText = TRUE;
    return a;
}

const CRuntimeClass& CCheckBox::classRecord() noexcept
{
    // The static record is built on the first call and the same object is returned by every later
    // call.
    static const CRuntimeClass record = MakeItemClass<CCheckBox>("CCheckBox", 11);
    return record;
}

CCheckBox::CCheckBox() = default;

CCheckBox::CCheckBox(const CheckBoxAttributes& attributes, int recognitionFlag)
    : CheckBoxAttributes(attributes), m_boxShapeCode(attributes.m_squareShape ? BOXSHAPE_SQUARE : BOXSHAPE_ROUND),
      m_recognitionFlag(recognitionFlag)
{
    // The item's name follows the field name; Set and Load keep the two equal.
    m_name = m_fieldName;
}

std::unique_ptr<CFormItem> CCheckBox::Clone() const
{
    // The attributes and recognition flag go through the constructor, which also derives the shape
    // code; placement, points and confidence are copied after it.
    auto clone = std::make_unique<CCheckBox>(static_cast<const CheckBoxAttributes&>(*this), m_recognitionFlag);
    CopyPlacementTo(*clone);
    clone->m_points = m_points;
    clone->m_confidence = m_confidence;
    return clone;
}

BOOL CCheckBox::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

void CCheckBox::Set(CItemHost* host, const CheckBoxAttributes& attributes, int recognitionFlag)
{
    // Compared before the attributes are overwritten: switching store-as-text marks the host's
    // item set changed.
    if (attributes.m_storeAsText != m_storeAsText)
        host->SetItemsChanged();
    static_cast<CheckBoxAttributes&>(*this) = attributes;
    m_recognitionFlag = recognitionFlag;
    m_name = m_fieldName;
    // The shape code is not an attribute, so it is derived again from the new square flag.
    m_boxShapeCode = m_squareShape ? BOXSHAPE_SQUARE : BOXSHAPE_ROUND;
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}

std::vector<std::string> CCheckBox::Labels() const
{
    return SplitTokens(m_labels, ";");
}

int CCheckBox::IndexOfValue(const std::string& value) const
{
    const auto labels = Labels();
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (labels[i] == value)
            return static_cast<int>(i) + 1;
    return -1;
}

void CCheckBox::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

void CCheckBox::Store(CArchive& ar) const
{
    // This order is the archive format; Load reads fields back in exactly this order.
    ar.WriteInt(m_boxShapeCode);
    ar.WriteInt(m_recognitionFlag);
    ar.WriteDword(m_borderColor);
    ar.WriteInt(m_borderWidth);
    ar.WriteInt(m_vertical);
    ar.WriteInt(m_lineWidth);
    ar.WriteDouble(m_spacing);
    ar.WriteDouble(m_boxWidth);
    ar.WriteDouble(m_boxHeight);
    ar.WriteString(m_fieldName);
    ar.WriteDword(m_labelColor);
    ar.WriteInt(m_labelFontSize);
    ar.WriteLogFont(m_labelFont);
    ar.WriteInt(m_labelPosition);
    ar.WriteString(m_labels);
    ar.WriteInt(m_multipleSelection);
    ar.WriteInt(m_squareShape);
    ar.WriteDword(m_titleColor);
    ar.WriteInt(m_titleFontSize);
    ar.WriteLogFont(m_titleFont);
    ar.WriteString(m_title);
    ar.WriteDouble(m_x);
    ar.WriteDouble(m_y);
    ar.WriteInt(m_boxesPerLine);
    ar.WriteDouble(m_lineSpacing);
    ar.WriteInt(m_engineMask);
    WriteNameColorEditable(ar);
    ar.WriteInt(m_showValue);
    ar.WriteString(m_groupName);
    ar.WriteRect(m_rect);
    ar.WriteInt(m_points);
    ar.WriteInt(m_storeAsText);
    ar.WriteString(m_suggestedValues);
    WriteObjectList(ar, m_valueSets);
    ar.WriteStringList(m_selectedValues);
}

void CCheckBox::Load(CArchive& ar)
{
    const UINT s = ar.GetObjectSchema();
    m_boxShapeCode = ar.ReadInt();
    m_recognitionFlag = ar.ReadInt();
    m_borderColor = ar.ReadDword();
    m_borderWidth = ar.ReadInt();
    m_vertical = ar.ReadInt();
    m_lineWidth = ar.ReadInt();
    m_spacing = ar.ReadDouble();
    if (s < 3) {
        // Schemas below 3 hold one box size, used for both width and height.
        m_boxWidth = m_boxHeight = ar.ReadDouble();
    } else {
        m_boxWidth = ar.ReadDouble();
        m_boxHeight = ar.ReadDouble();
    }
    m_fieldName = ar.ReadString();
    m_labelColor = ar.ReadDword();
    m_labelFontSize = ar.ReadInt();
    m_labelFont = ar.ReadLogFont();
    m_labelPosition = ar.ReadInt();
    m_labels = ar.ReadString();
    m_multipleSelection = ar.ReadInt();
    // Before schema 4 the square flag is taken from the multiple-selection value just read.
    m_squareShape = s >= 4 ? ar.ReadInt() : m_multipleSelection;
    m_titleColor = ar.ReadDword();
    m_titleFontSize = ar.ReadInt();
    m_titleFont = ar.ReadLogFont();
    m_title = ar.ReadString();
    m_x = ar.ReadDouble();
    m_y = ar.ReadDouble();
    if (s >= 7) {
        m_boxesPerLine = ar.ReadInt();
        m_lineSpacing = ar.ReadDouble();
    } else {
        // All boxes on one line (at least one box per line, also without labels).
        m_boxesPerLine = std::max(1, static_cast<int>(Labels().size()));
        m_lineSpacing = 0.1;
    }
    if (s >= 11) {
        m_engineMask = ar.ReadInt();
    } else if (s >= 8) {
        // Schemas 8 to 10 store three ints; only the third is used, non-zero choosing the
        // secondary engine and zero the handprint one.
        ar.ReadInt();
        ar.ReadInt();
        m_engineMask = ar.ReadInt() != 0 ? ENGINE_SECONDARY : ENGINE_HANDPRINT;
    } else {
        m_engineMask = DefaultEngineMask();
    }
    ReadNameColorEditable(ar);
    m_showValue = ar.ReadInt();
    m_groupName = ar.ReadString();
    // Blanks are stripped from the loaded field name, and the item name follows it.
    m_fieldName = WithoutBlanks(m_fieldName);
    m_name = m_fieldName;
    if (s >= 2)
        m_rect = ar.ReadRect();
    // Fields that older schemas lack get fixed defaults: points 0, not stored as text, no
    // suggested values.
    m_points = s >= 6 ? ar.ReadInt() : 0;
    m_storeAsText = s >= 9 ? ar.ReadInt() : FALSE;
    m_suggestedValues = s >= 10 ? ar.ReadString() : std::string();
    if (s >= 5)
        m_valueSets = ReadObjectList<CDefValues>(ar);
    LoadDone();
    // Confidence is not in the archive; each loaded item gets 3.
    m_confidence = 3;
    // Selected values are read at every schema and last in the stream, after LoadDone, matching
    // their place at the end of Store.
    m_selectedValues = ar.ReadStringList();
}
