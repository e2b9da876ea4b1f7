/*
 * Defines the form's text-box field item and the lookups around it: format names and list
 * positions, character masks by type and cell mode, and the value-entry kind of each format code.
 * CTextBox keeps its settings in its TextBoxAttributes base, which NewField fills for a new field.
 * Its constructor and Set copy the field name into m_name and the character mask into the
 * recognition mask. GetCellExtent turns the cell sizes in inches into host units and adds room
 * that depends on the field format. Store writes the fields in one fixed order, and Load reads
 * them back by object schema, giving defaults for what older schemas lack.
 */
#include "formmodel/textbox.h"

#include "formmodel/items.h"
#include "formmodel/valueface.h"
#include "common/settings.h"

namespace {

// One entry per field-format code: the name shown for that format and its position in a list.
struct FormatInfo {
    std::string_view name;
    int listPosition;
};

// Indexed by format code. For example, code 2 is "Date US" at list position 4, and code 17 is
// "E-mail Address (Fixed)".
constexpr FormatInfo kFormats[kFieldFormatCount] = {
    {"Text (a-z)", 1},
    {"Number (0-x)", 2},
    {"Date US", 4},
    {"Date Euro", 6},
    {"Time HH-MM-SS", 22},
    {"Floating Point x.y", 15},
    {"Floating Point x.yy", 16},
    {"Fraction x/y", 17},
    {"Fraction x/yy", 18},
    {"Phone US", 20},
    {"Zip Code US", 23},
    {"Zip Code + 4 US", 24},
    {"Dollars US", 8},
    {"Dollars and Cents US", 9},
    {"Dollars Euro", 10},
    {"Dollars and Cents Euro", 11},
    {"Social Security", 21},
    {"E-mail Address (Fixed)", 13},
    {"E-mail Address", 12},
    {"Phone", 19},
    {"Specified Format", 3},
    {"Floating Point", 14},
    {"Date US Long", 5},
    {"Date Euro Long", 7},
};


// Engine mask of files that stored three engine switches: the secondary
// classifier when the third is set, else the hand-print engine.
int engineMaskFromSwitches(CArchive& ar)
{
    // The first two switches only advance the archive, and their values are dropped. Only the
    // third one decides the mask.
    ar.ReadInt();
    ar.ReadInt();
    return ar.ReadInt() != 0 ? ENGINE_SECONDARY : ENGINE_HANDPRINT;
}

} // namespace

// A code that is negative or not below kFieldFormatCount gives an empty view rather than reading
// past the table.
std::string_view FieldFormatName(int code) noexcept
{
    return code >= 0 && code < kFieldFormatCount ? kFormats[code].name : std::string_view{};
}

// Every listed position is 1 or higher, so 0 marks a code outside the table.
int FieldFormatListPosition(int code) noexcept
{
    return code >= 0 && code < kFieldFormatCount ? kFormats[code].listPosition : 0;
}

// When each character has its own cell the boxed mask is returned, otherwise the free one. The 0
// at the end is reached only for a value that is none of the six types.
int CharMaskFor(CharType type, bool individualBoxes) noexcept
{
    switch (type) {
    case CharType::Numeric: return individualBoxes ? CM_DIGITS_BOXED : CM_DIGITS_FREE;
    case CharType::LowerCase: return individualBoxes ? CM_LOWER_BOXED : CM_LOWER_FREE;
    case CharType::UpperCase: return individualBoxes ? CM_UPPER_BOXED : CM_UPPER_FREE;
    case CharType::MixedCase: return individualBoxes ? CM_MIXED_BOXED : CM_MIXED_FREE;
    case CharType::Alphanumeric: return individualBoxes ? CM_ALNUM_BOXED : CM_ALNUM_FREE;
    case CharType::Formatted: return individualBoxes ? CM_FORMATTED_BOXED : CM_FORMATTED_FREE;
    }
    return 0;
}

// The setting is read on every call, so a change applies to later new fields and to older files
// loaded afterwards.
int DefaultEngineMask()
{
    return GetSettingInt(Setting::UseEngine);
}

// The cases follow kFormats. The date and time formats (2, 3, 4, 22, 23) are Date, and Number (1)
// is Integer. The floating-point and dollar formats are Number. The other listed codes are Text,
// and any code outside 0 to 23 is None.
ValueEntryKind ValueEntryKindFor(int f) noexcept
{
    switch (f) {
    case 2: case 3: case 4: case 22: case 23:
        return ValueEntryKind::Date;
    case 1:
        return ValueEntryKind::Integer;
    case 5: case 6: case 12: case 13: case 14: case 15: case 21:
        return ValueEntryKind::Number;
    case 0: case 7: case 8: case 9: case 10: case 11: case 16: case 17: case 18: case 19: case 20:
        return ValueEntryKind::Text;
    default:
        return ValueEntryKind::None;
    }
}

// Only a text box counts, so another item class named "FormIDNumber1" is not a form-ID item.
bool IsFormIdItem(const CFormItem* item) noexcept
{
    const auto* box = dynamic_cast<const CTextBox*>(item);
    return box && box->m_name.starts_with("FormIDNumber");
}

// Only the space character is removed, so tabs stay. For example, "Qty 1" becomes "Qty1".
std::string WithoutBlanks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ')
            out += c;
    return out;
}

// Default attributes for a field added in the designer: four cells, a second count of 12 and one
// line. The engine mask and the two character-set flags come from the current settings.
TextBoxAttributes TextBoxAttributes::NewField()
{
    TextBoxAttributes a;
    a.m_titleFont = DefaultTextFont();
    a.m_title = "Title";
    a.m_titleFontSize = 12;
    a.m_borderWidth = 0;
    a.m_valueFontName = "Quillet";
    a.m_cellWidth = 0.225;
    a.m_cellHeight = 0.275;
    a.m_cellGap = 0.02;
    a.m_lineWidth = 40;
    a.m_boxCount = 4;
    a.m_boxCount2 = 12;
    a.m_lineCount = 1;
    a.m_verify = TRUE;
    a.m_storeAsText = TRUE;
    a.m_engineMask = DefaultEngineMask();
    a.m_charSetFlags = (GetSettingInt(Setting::UseExtendedCharSet) ? CHARSET_EXTENDED : 0) |
                       (GetSettingInt(Setting::UseStdrdFontsCharSet) ? CHARSET_STANDARD_FONTS : 0);
    return a;
}

// The function-local static is built on the first call, and each later call returns that same
// record.
const CRuntimeClass& CTextBox::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CTextBox>("CTextBox", 19);
    return record;
}

CTextBox::CTextBox() = default;

// The item name starts as the field name, and the recognition mask starts as the character mask.
// The current date value starts as today.
CTextBox::CTextBox(const TextBoxAttributes& attributes, int recognitionFlag)
    : TextBoxAttributes(attributes), m_recognitionMask(attributes.m_charMask), m_recognitionFlag(recognitionFlag),
      m_dateValue(COleDateTime::Today())
{
    m_name = m_fieldName;
}

// The copy is built from the attribute part and the recognition flag through the constructor.
// Placement, points and the three confidences are then copied explicitly.
std::unique_ptr<CFormItem> CTextBox::Clone() const
{
    auto clone = std::make_unique<CTextBox>(static_cast<const TextBoxAttributes&>(*this), m_recognitionFlag);
    CopyPlacementTo(*clone);
    clone->m_points = m_points;
    clone->m_confidence1 = m_confidence1;
    clone->m_confidence2 = m_confidence2;
    clone->m_confidence3 = m_confidence3;
    return clone;
}

BOOL CTextBox::Move(CItemHost* host, int dx, int dy)
{
    // Only m_x and m_y are handed over as the coordinates to shift.
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

void CTextBox::Set(CItemHost* host, const TextBoxAttributes& attributes, int recognitionFlag)
{
    // The store-as-text setting is compared before the assignment below overwrites it. After that,
    // the host is told that items changed only when this setting actually differs.
    if (attributes.m_storeAsText != m_storeAsText)
        host->SetItemsChanged();
    static_cast<TextBoxAttributes&>(*this) = attributes;
    m_recognitionFlag = recognitionFlag;
    m_name = m_fieldName;
    m_recognitionMask = m_charMask;
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}

// Only the six free masks count as unlimited. A boxed mask limits the field to its cells.
BOOL CTextBox::IsUnlimitedLength() const noexcept
{
    switch (m_charMask) {
    case CM_DIGITS_FREE: case CM_LOWER_FREE: case CM_UPPER_FREE: case CM_MIXED_FREE: case CM_ALNUM_FREE:
    case CM_FORMATTED_FREE:
        return TRUE;
    default:
        return FALSE;
    }
}

// With 1000 units per inch and the NewField sizes, W is 225, H is 275 and G is 20. Four cells on
// one line give a width of 4*225 + 3*20 = 960 and a height of 275. Each product is truncated
// separately, so halfW is 112, not 112.5.
void CTextBox::GetCellExtent(const CItemHost* host, int& width, int& height, BOOL vertical) const
{
    const double u = host->UnitsPerInch();
    const long long X = TruncToInt(u * m_x);
    const long long Y = TruncToInt(u * m_y);
    const long long W = TruncToInt(u * m_cellWidth);
    const long long H = TruncToInt(u * m_cellHeight);
    const long long G = TruncToInt(u * m_cellGap);
    const long long halfW = TruncToInt(u * (m_cellWidth * 0.5));
    const long long halfH = TruncToInt(u * (m_cellHeight * 0.5));
    const long long G4 = TruncToInt(u * (m_cellGap * 4));
    // Counts beyond any real form are held so that nothing overflows.
    auto count = [](int v) { return static_cast<long long>(v < -1000000 ? -1000000 : v > 1000000 ? 1000000 : v); };
    const long long n = count(m_boxCount);
    const long long L = count(m_lineCount);

    long long right, bottom;
    // Across the page, the boxes run along the width and the lines along the height. A vertical
    // box swaps the two.
    if (!vertical) {
        right = X + n * W + (n - 1) * G;
        bottom = Y + L * H + (L - 1) * G;
    } else {
        right = X + L * W + (L - 1) * G;
        bottom = Y + n * H + (n - 1) * G;
    }
    // D is the cell length in the direction of reading, and halfD is half of it.
    const long long D = vertical ? H : W;
    const long long halfD = vertical ? halfH : halfW;
    const long long q = count(m_boxCount2);
    long long adjust = 0;
    // The extra length depends on the format code. For Date US (code 2) with the sizes above, G4
    // is 80, so the adjustment is -(225 + 80) = -305 and the width 960 becomes 655. Code 17 also
    // grows with the second box count q.
    switch (m_fieldFormat) {
    case 2: case 3: case 4: case 9: case 16: case 22: case 23: adjust = -(D + G4); break;
    case 5: case 7: adjust = D + halfD; break;
    case 6: case 8: adjust = G + 2 * D + halfD; break;
    case 11: adjust = -(halfD + 2 * G); break;
    case 12: case 14: adjust = D; break;
    case 13: case 15: adjust = G + 3 * D + halfD; break;
    case 17: adjust = G4 + (q + 2) * G + (q + 4) * D; break;
    default: break;
    }
    if (vertical)
        bottom += adjust;
    else
        right += adjust;
    // Extents that go beyond the range of int are clamped rather than wrapped.
    width = ClampToInt(right - X);
    height = ClampToInt(bottom - Y);
}

void CTextBox::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

// Every field is written for every item, in the order Load reads at the highest schema it knows.
// Reordering a line here breaks reading files written before the change.
void CTextBox::Store(CArchive& ar) const
{
    ar.WriteInt(m_recognitionMask);
    ar.WriteInt(m_recognitionFlag);
    ar.WriteDword(m_borderColor);
    ar.WriteInt(m_borderWidth);
    ar.WriteInt(m_vertical);
    ar.WriteInt(m_lineWidth);
    ar.WriteDouble(m_cellGap);
    ar.WriteDouble(m_cellWidth);
    ar.WriteDouble(m_cellHeight);
    ar.WriteString(m_fieldName);
    ar.WriteString(m_valueFontName);
    ar.WriteDword(m_titleColor);
    ar.WriteInt(m_titleFontSize);
    ar.WriteLogFont(m_titleFont);
    ar.WriteString(m_title);
    ar.WriteDouble(m_x);
    ar.WriteDouble(m_y);
    ar.WriteInt(m_charMask);
    ar.WriteInt(m_boxCount);
    ar.WriteInt(m_boxCount2);
    ar.WriteInt(m_spare);
    ar.WriteInt(m_fieldFormat);
    ar.WriteString(m_customFormat);
    ar.WriteInt(m_lineCount);
    ar.WriteInt(m_boxShape);
    ar.WriteInt(m_verify);
    ar.WriteInt(m_engineMask);
    ar.WriteInt(m_charSetFlags);
    // The name, color and editable flag go between the character-set flags and the date value.
    // ReadNameColorEditable reads them back at that same point.
    WriteNameColorEditable(ar);
    ar.WriteDate(m_dateValue);
    ar.WriteString(m_textValue);
    ar.WriteDouble(m_numberValue);
    ar.WriteInt(m_longValue);
    ar.WriteString(m_suggestedValue);
    ar.WriteString(m_characterNames);
    ar.WriteInt(m_showValue);
    ar.WriteString(m_groupName);
    ar.WriteRect(m_rect);
    ar.WriteInt(m_points);
    ar.WriteInt(m_storeAsText);
    WriteObjectList(ar, m_valueSets);
    ar.WriteStringList(m_dictionaries);
}

void CTextBox::Load(CArchive& ar)
{
    // These fields are cleared first because older schemas do not store them. Otherwise values
    // already held by this object would survive a load.
    const UINT s = ar.GetObjectSchema();
    m_valueFontName = "Quillet";
    m_customFormat.clear();
    m_characterNames.clear();
    m_suggestedValue.clear();

    m_recognitionMask = ar.ReadInt();
    m_recognitionFlag = ar.ReadInt();
    m_borderColor = ar.ReadDword();
    m_borderWidth = ar.ReadInt();
    m_vertical = ar.ReadInt();
    m_lineWidth = ar.ReadInt();
    m_cellGap = ar.ReadDouble();
    if (s <= 3) {
        // One stored size: square cells.
        m_cellWidth = m_cellHeight = ar.ReadDouble();
        m_fieldName = ar.ReadString();
    } else {
        m_cellWidth = ar.ReadDouble();
        m_cellHeight = ar.ReadDouble();
        m_fieldName = ar.ReadString();
        // From schema 11 the value font name is stored. Before that, it comes from
        // LoadingValueFontFace.
        m_valueFontName = s >= 11 ? ar.ReadString() : LoadingValueFontFace();
    }
    m_titleColor = ar.ReadDword();
    m_titleFontSize = ar.ReadInt();
    m_titleFont = ar.ReadLogFont();
    m_title = ar.ReadString();
    m_x = ar.ReadDouble();
    m_y = ar.ReadDouble();
    m_charMask = ar.ReadInt();
    m_boxCount = ar.ReadInt();
    // Before schema 5 the second box count equals the first, and m_spare is 0.
    if (s >= 5) {
        m_boxCount2 = ar.ReadInt();
        m_spare = ar.ReadInt();
    } else {
        m_boxCount2 = m_boxCount;
        m_spare = 0;
    }
    m_fieldFormat = ar.ReadInt();
    if (s >= 13)
        m_customFormat = ar.ReadString();

    // Schema 1 has no line count, so these three fields get one line, shape 0 and verify on.
    if (s >= 2) {
        m_lineCount = ar.ReadInt();
        m_boxShape = s >= 9 ? ar.ReadInt() : 0;
        m_verify = s >= 10 ? ar.ReadInt() : TRUE;
    } else {
        m_lineCount = 1;
        m_boxShape = 0;
        m_verify = TRUE;
    }
    // Every reading of the box works through its cells one by one.
    for (const int n : {m_boxCount, m_boxCount2, m_lineCount})
        if (!DrawableCount(n))
            throw ArchiveError(ArchiveError::Kind::Malformed, "impossible count of cells or lines " + std::to_string(n));
    // From schema 17 the mask is stored directly, and schemas 12 to 16 store three switches. Older
    // files take the mask from the current setting.
    if (s >= 17)
        m_engineMask = ar.ReadInt();
    else if (s >= 12)
        m_engineMask = engineMaskFromSwitches(ar);
    else
        m_engineMask = DefaultEngineMask();
    m_charSetFlags = s >= 19 ? ar.ReadInt() : 0;

    ReadNameColorEditable(ar);
    // Blanks are stripped after the helper has run. m_name then always equals the cleaned field
    // name, whatever the helper read.
    m_fieldName = WithoutBlanks(m_fieldName);
    m_name = m_fieldName;
    // Schemas before 9 store one more integer here, which is read and dropped.
    if (s < 9)
        ar.ReadInt();

    m_dateValue = ar.ReadDate();
    m_textValue = ar.ReadString();
    m_numberValue = ar.ReadDouble();
    m_longValue = ar.ReadInt();
    if (s >= 14)
        m_suggestedValue = ar.ReadString();
    if (s >= 18)
        m_characterNames = ar.ReadString();
    m_showValue = ar.ReadInt();
    m_groupName = ar.ReadString();
    if (s >= 3)
        m_rect = ar.ReadRect();
    m_points = s >= 7 ? ar.ReadInt() : 0;
    m_storeAsText = s >= 15 ? ar.ReadInt() : FALSE;
    if (s >= 6)
        m_valueSets = ReadObjectList<CDefValues>(ar);

    // An old code 17 becomes 0 (plain text), and an old 18 becomes 17. Codes below 17 stay as they
    // are.
    if (s <= 12) {
        // Up to schema 12, 17 meant plain text and the codes above it were one higher.
        if (m_fieldFormat == 17)
            m_fieldFormat = 0;
        else if (m_fieldFormat > 17)
            m_fieldFormat -= 1;
    }
    // Files before schema 16 that have no suggested value get the pattern for their date or time
    // format.
    if (s < 16 && m_suggestedValue.empty()) {
        switch (m_fieldFormat) {
        case FF_DATE_US: m_suggestedValue = "MM-DD-YY"; break;
        case FF_DATE_EURO: m_suggestedValue = "DD-MM-YY"; break;
        case FF_TIME: m_suggestedValue = "HH-MM-SS"; break;
        default: break;
        }
    }
    LoadDone();
    // The confidences are not stored. They are set to 3 on every load.
    m_confidence1 = m_confidence2 = m_confidence3 = 3;
    // The dictionary list is written last by Store, so it is read last here, after LoadDone.
    m_dictionaries = ar.ReadStringList();
}
