// A group of check boxes (or round option marks) with a label beside each:
// one field whose value is the set of marked labels.
#pragma once

#include <string>
#include <vector>

#include "formmodel/defvalues.h"
#include "formmodel/formitem.h"

// Where a label stands relative to its box.
enum LabelPosition : int { LABEL_TOP = 0, LABEL_BOTTOM = 1, LABEL_RIGHT = 2, LABEL_LEFT = 3 };

// Box shape code handed to the check-mark reading.
constexpr int BOXSHAPE_ROUND = 256;
constexpr int BOXSHAPE_SQUARE = 512;

// What the designer's dialog edits, in this order.
struct CheckBoxAttributes {
    LOGFONT m_titleFont{};
    std::string m_title;
    int m_titleFontSize = 12;
    COLORREF m_titleColor = 0;
    LOGFONT m_labelFont{};
    std::string m_labels; // labels joined with ";"
    int m_labelFontSize = 12;
    int m_labelPosition = LABEL_TOP;
    COLORREF m_labelColor = 0;
    int m_borderWidth = 0;
    COLORREF m_borderColor = 0;
    std::string m_fieldName;
    double m_x = 0, m_y = 0;
    double m_boxWidth = 0, m_boxHeight = 0;
    double m_spacing = 0;
    int m_lineWidth = 0;
    BOOL m_vertical = FALSE;
    BOOL m_multipleSelection = FALSE;
    BOOL m_squareShape = TRUE;
    int m_boxesPerLine = 1;
    double m_lineSpacing = 0;
    int m_engineMask = 7;
    BOOL m_storeAsText = FALSE;
    std::string m_suggestedValues; // labels joined with ";"

    // A new group as the designer proposes it: one box per line, 0.15 x
    // 0.275 in, 0.5 in apart, labels on the right in Arial, stored as text,
    // engine mask from the settings; no labels yet.
    static CheckBoxAttributes NewField();
};

class CCheckBox : public CFormItem, public CheckBoxAttributes {
public:
    ORDAVO_DECLARE_SERIAL()
    CCheckBox();
    CCheckBox(const CheckBoxAttributes& attributes, int recognitionFlag);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, const CheckBoxAttributes& attributes, int recognitionFlag);

    // The boxes as the group prints them, one per label in label order, in
    // form units of unitsPerInch on the stacked form; empty for a group whose
    // geometry cannot be drawn.
    std::vector<RECT> BoxRects(double unitsPerInch) const;

    // 1-based position of the first label equal to value (case-sensitive); -1 when none is.
    int IndexOfValue(const std::string& value) const;
    // The labels, split at ";".
    std::vector<std::string> Labels() const;

    int m_boxShapeCode = BOXSHAPE_SQUARE;
    int m_recognitionFlag = 0;
    std::vector<std::string> m_selectedValues;
    BOOL m_showValue = FALSE;
    int m_confidence = 3; // not stored
    int m_points = 0;
    ValueSetList m_valueSets;
    std::vector<std::string> m_expectedValues; // not stored

private:
    void Load(CArchive& ar);
    void Store(CArchive& ar) const;
};

// SplitString returning its tokens (a trailing separator gives no empty token,
// an empty text none).
std::vector<std::string> SplitTokens(const std::string& text, const std::string& separator);
