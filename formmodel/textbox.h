// The hand-print entry field: a comb of character cells with a field type,
// a character-type mask, an engine mask and the field's values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formmodel/defvalues.h"
#include "formmodel/formitem.h"

// Field type of a text box (stored as an int).
enum FieldFormat : int {
    FF_TEXT = 0,
    FF_NUMBER = 1,
    FF_DATE_US = 2,
    FF_DATE_EURO = 3,
    FF_TIME = 4,
    FF_FLOAT_1 = 5,
    FF_FLOAT_2 = 6,
    FF_FRACTION_1 = 7,
    FF_FRACTION_2 = 8,
    FF_PHONE_US = 9,
    FF_ZIP_US = 10,
    FF_ZIP4_US = 11,
    FF_DOLLARS_US = 12,
    FF_DOLLARS_CENTS_US = 13,
    FF_DOLLARS_EURO = 14,
    FF_DOLLARS_CENTS_EURO = 15,
    FF_SOCIAL_SECURITY = 16,
    FF_EMAIL_FIXED = 17,
    FF_EMAIL = 18,
    FF_PHONE = 19,
    FF_SPECIFIED = 20,
    FF_FLOAT = 21,
    FF_DATE_US_LONG = 22,
    FF_DATE_EURO_LONG = 23,
};
constexpr int kFieldFormatCount = 24;

// The designer's name of a field type ("Text (a-z)", ...); empty for an unknown code.
std::string_view FieldFormatName(int code) noexcept;
// Position of the type in the designer's list (1-based); 0 for an unknown code.
int FieldFormatListPosition(int code) noexcept;

// Character-type mask: one value per character type, boxed (one character per
// cell) or free (written without a length limit).
enum CharMask : int {
    CM_DIGITS_FREE = 1,
    CM_DIGITS_BOXED = 2,
    CM_LOWER_FREE = 4,
    CM_LOWER_BOXED = 8,
    CM_UPPER_FREE = 16,
    CM_UPPER_BOXED = 32,
    CM_MIXED_BOXED = 64,
    CM_MIXED_FREE = 128,
    CM_ALNUM_BOXED = 1024,
    CM_ALNUM_FREE = 2048,
    CM_FORMATTED_BOXED = 8192,
    CM_FORMATTED_FREE = 16384,
};

// The designer's six character types, in its list order.
enum class CharType { MixedCase, UpperCase, LowerCase, Numeric, Alphanumeric, Formatted };
int CharMaskFor(CharType type, bool individualBoxes) noexcept;

// Engine mask: the recognisers a field uses.
constexpr int ENGINE_HANDPRINT = 1;
constexpr int ENGINE_SECONDARY = 2;
constexpr int ENGINE_TERTIARY = 4;
constexpr int ENGINE_ALL = 7;

// Character-set flags.
constexpr int CHARSET_EXTENDED = 1;
constexpr int CHARSET_STANDARD_FONTS = 2;

// The engine mask of new items and of files that carry none: the setting
// "Use Engine" of "Scan Control Prefs" (7 when not set).
int DefaultEngineMask();

// Which kind of value-set entry a field type gives.
enum class ValueEntryKind { None, Date, Integer, Number, Text };
ValueEntryKind ValueEntryKindFor(int fieldFormat) noexcept;

// What the designer's dialog edits, in this order.
struct TextBoxAttributes {
    LOGFONT m_titleFont{};
    std::string m_title;
    int m_titleFontSize = 12;
    COLORREF m_titleColor = 0;
    int m_borderWidth = 0;
    COLORREF m_borderColor = 0;
    std::string m_fieldName;
    std::string m_valueFontName;
    std::string m_customFormat;
    double m_x = 0, m_y = 0;
    double m_cellWidth = 0, m_cellHeight = 0;
    double m_cellGap = 0;
    int m_lineWidth = 0;
    BOOL m_vertical = FALSE;
    int m_charMask = 0;
    int m_boxCount = 0;
    int m_boxCount2 = 0;
    int m_spare = 0;
    std::vector<std::string> m_dictionaries;
    int m_fieldFormat = 0;
    int m_lineCount = 1;
    int m_boxShape = 0;
    BOOL m_verify = TRUE;
    int m_engineMask = ENGINE_ALL;
    int m_charSetFlags = 0;
    BOOL m_storeAsText = FALSE;
    std::string m_suggestedValue;
    std::string m_characterNames;

    // A new field as the designer proposes it: four 0.225 x 0.275 in cells,
    // stored as text, engine mask and character-set flags from the settings.
    static TextBoxAttributes NewField();
};

class CTextBox : public CFormItem, public TextBoxAttributes {
public:
    ORDAVO_DECLARE_SERIAL()
    CTextBox();
    CTextBox(const TextBoxAttributes& attributes, int recognitionFlag);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, const TextBoxAttributes& attributes, int recognitionFlag);

    // TRUE for the free character-type codes (no length limit).
    BOOL IsUnlimitedLength() const noexcept;
    // The cells as the box prints them, in form units of unitsPerInch on the
    // stacked form: line by line, each line in its order along the cells
    // (the marks between the parts of a field type are no cells). Empty for
    // a box whose geometry cannot be drawn.
    std::vector<RECT> CellRects(double unitsPerInch) const;
    // Whether n cells or lines is a count the form draws (0 to 100, the
    // range the designer gives); the form file refuses a box with another.
    static bool DrawableCount(int n) noexcept;
    // Whether the form draws the box, at any units per inch it draws (1 to
    // 10000): its place, sizes, counts and widths all fit on a form.
    bool Drawable() const noexcept;
    // Width and height in form units of the area the cells and their
    // separators cover, from the first cell's top-left corner.
    void GetCellExtent(const CItemHost* host, int& width, int& height, BOOL vertical) const;

    int m_recognitionMask = 0;
    int m_recognitionFlag = 0;
    COleDateTime m_dateValue;
    std::string m_textValue;
    double m_numberValue = 0.0;
    LONG m_longValue = 0;
    std::string m_recognizedText;                 // not stored
    std::vector<std::string> m_recognizedList;    // not stored
    int m_confidence1 = 3, m_confidence2 = 3, m_confidence3 = 3; // not stored
    BOOL m_showValue = FALSE;
    int m_points = 0;
    COleDateTime m_expectedDate;                  // not stored
    std::string m_expectedText;                   // not stored
    double m_expectedNumber = 0.0;                // not stored
    LONG m_expectedLong = 0;                      // not stored
    ValueSetList m_valueSets;

private:
    void Load(CArchive& ar);
    void Store(CArchive& ar) const;
};

// A form-ID box: a text box whose name begins with "FormIDNumber" (exact case).
bool IsFormIdItem(const CFormItem* item) noexcept;

// Text with every blank removed.
std::string WithoutBlanks(std::string_view s);
