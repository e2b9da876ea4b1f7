// The static items (text, line, box, bitmap), the capture regions (image box,
// barcode box) and the registration mark.
#pragma once

#include <string>

#include "formmodel/defvalues.h"
#include "formmodel/formitem.h"
#include "platform/globalmem.h"

// Font of a new static text: Arial, height -16, normal weight.
LOGFONT DefaultTextFont();

// Static text of one or more lines (CR LF between lines).
class CText : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CText() = default;
    CText(std::string name, std::string text, double x, double y, int alignment, int pointSize, COLORREF color,
          const LOGFONT* font = nullptr);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, std::string name, std::string text, double x, double y, int alignment, int pointSize,
             COLORREF color, const LOGFONT& font);

    std::string m_text;
    int m_pointSize = 0;
    double m_x = 0, m_y = 0;
    // Text-alignment flags: horizontal part (AND 7) 0, 6 or 2; vertical part (AND 0x18) 0, 0x18 or 8.
    int m_alignment = 0;
    LOGFONT m_font{};
    ValueSetList m_valueSets;
};

class CLine : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CLine() = default;
    CLine(std::string name, double x1, double y1, double x2, double y2, int penWidth, int penStyle, COLORREF color);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, std::string name, double x1, double y1, double x2, double y2, int penWidth, int penStyle,
             COLORREF color);

    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    int m_penWidth = 0;
    int m_penStyle = 0;
};

// A rectangle, or a row or column of equal rectangles.
class CBox : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CBox() = default;
    CBox(std::string name, double x, double y, double width, double height, double gap, int count, BOOL vertical,
         int penWidth, int penStyle, COLORREF color, BOOL fill, COLORREF fillColor);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, std::string name, double x, double y, double width, double height, double gap, int count,
             BOOL vertical, int penWidth, int penStyle, COLORREF color, BOOL fill, COLORREF fillColor);

    double m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    double m_gap = 0;
    int m_count = 1;
    BOOL m_vertical = FALSE;
    int m_penWidth = 0;
    int m_penStyle = 0;
    COLORREF m_fillColor = 0xFFFFFF;
    BOOL m_fill = TRUE;
};

// Bytes a picture is stored with: computed from its header (header, colour
// table, padded rows) when the block holds that much of a plain image; the
// whole block for compressed, top-down or otherwise odd images; 0 for none.
LONG StoredPictureBytes(HGLOBAL picture) noexcept;

// A bitmap picture, stretched to its size.
class CDib : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CDib() = default;
    // Takes ownership of the picture block.
    CDib(std::string name, double x, double y, double width, double height, HGLOBAL picture, std::string path);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    // Reads a new picture from path when it is not empty; on failure shows a
    // message and leaves the item as it was (returns FALSE).
    BOOL Set(CItemHost* host, std::string name, double x, double y, double width, double height, std::string path);

    double m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    GlobalHandle m_picture;
    std::string m_path;
};

// What image boxes and barcode boxes share: a captured region with a caption.
class CCaptureItem : public CFormItem {
public:
    BOOL Move(CItemHost* host, int dx, int dy) override;

    LONG m_reserved = 4096;
    double m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    int m_penWidth = 0;
    int m_penStyle = 0;
    GlobalHandle m_image;
    std::string m_title;
    int m_titlePointSize = 0;
    LOGFONT m_titleFont{};
    COLORREF m_titleColor = 0;
    int m_borderWidth = 0;
    COLORREF m_borderColor = 0;

protected:
    CCaptureItem() = default;
    CCaptureItem(std::string name, double x, double y, double width, double height, int penWidth, int penStyle,
                 COLORREF color, std::string title, int titlePointSize, const LOGFONT& titleFont, COLORREF titleColor,
                 int borderWidth, COLORREF borderColor);
    void SetCapture(CItemHost* host, std::string name, double x, double y, double width, double height, int penWidth,
                    int penStyle, COLORREF color, std::string title, int titlePointSize, const LOGFONT& titleFont,
                    COLORREF titleColor, int borderWidth, COLORREF borderColor);
    void WriteCaption(CArchive& ar) const;
    void ReadCaption(CArchive& ar);
    // The record both capture regions share. The reserved word is stored from
    // schema reservedFrom on; a class keeps its own members between the caption
    // and the picture through SerializeExtra.
    void SerializeCapture(CArchive& ar, UINT reservedFrom);
    virtual void SerializeExtra(CArchive&) {}
};

class CImageBox : public CCaptureItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CImageBox() = default;
    CImageBox(std::string name, double x, double y, double width, double height, int penWidth, int penStyle,
              COLORREF color, std::string title, int titlePointSize, const LOGFONT& titleFont, COLORREF titleColor,
              int borderWidth, COLORREF borderColor);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    void Set(CItemHost* host, std::string name, double x, double y, double width, double height, int penWidth,
             int penStyle, COLORREF color, std::string title, int titlePointSize, const LOGFONT& titleFont,
             COLORREF titleColor, int borderWidth, COLORREF borderColor);
};

class CBarCodeBox : public CCaptureItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CBarCodeBox() = default;
    CBarCodeBox(std::string name, double x, double y, double width, double height, int penWidth, int penStyle,
                COLORREF color, std::string title, int titlePointSize, const LOGFONT& titleFont, COLORREF titleColor,
                int borderWidth, COLORREF borderColor);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    void Set(CItemHost* host, std::string name, double x, double y, double width, double height, int penWidth,
             int penStyle, COLORREF color, std::string title, int titlePointSize, const LOGFONT& titleFont,
             COLORREF titleColor, int borderWidth, COLORREF borderColor);

    std::string m_decodedText;
    std::string m_symbology;

protected:
    void SerializeExtra(CArchive& ar) override;
};

// Registration mark: three concentric circles around one centre.
class CRegMark : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CRegMark() = default;
    CRegMark(std::string name, int penWidth, int penStyle, COLORREF color, double x, double y, double radius1,
             double radius2, double radius3);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, std::string name, int penWidth, int penStyle, COLORREF color, double x, double y,
             double radius1, double radius2, double radius3);

    int m_penStyle = PS_INSIDEFRAME;
    int m_penWidth = 0;
    double m_x = 0, m_y = 0;
    double m_radius1 = 0, m_radius2 = 0, m_radius3 = 0;
};
