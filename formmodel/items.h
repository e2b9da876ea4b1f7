// The static items (text, line, box, bitmap), the capture regions (image box,
// barcode box) and the registration mark.
#pragma once

#include <string>

#include "formmodel/defvalues.h"
#include "formmodel/formitem.h"
#include "platform/globalmem.h"

// Font of a new static text: Arial, height -16, normal weight.
LOGFONT DefaultTextFont();
// Font of the titles the designer writes itself (a form's title, a group
// box's title): Arial, height -16, normal weight.
LOGFONT TitleTextFont();

// Everything a static text is built from. Every member of these attribute
// sets has an initializer, so that a designated initializer may leave any out.
struct TextAttributes {
    std::string name{};
    std::string text{}; // lines separated by CR LF
    double x = 0, y = 0;
    // Text-alignment flags: horizontal part (AND 7) 0, 6 or 2; vertical part (AND 0x18) 0, 0x18 or 8.
    int alignment = 0;
    int pointSize = 12;
    COLORREF color = 0;
    LOGFONT font = DefaultTextFont();
};

// Static text of one or more lines (CR LF between lines).
class CText : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CText() = default;
    explicit CText(const TextAttributes& attributes);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, const TextAttributes& attributes);
    TextAttributes Attributes() const;

    std::string m_text;
    int m_pointSize = 0;
    double m_x = 0, m_y = 0;
    int m_alignment = 0; // as TextAttributes::alignment
    LOGFONT m_font{};
    ValueSetList m_valueSets;

private:
    void Assign(const TextAttributes& attributes);
};

// Everything a line is built from; positions in inches.
struct LineAttributes {
    std::string name{};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int penWidth = 0; // form units
    int penStyle = PS_INSIDEFRAME;
    COLORREF color = 0;
};

class CLine : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CLine() = default;
    explicit CLine(const LineAttributes& attributes);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, const LineAttributes& attributes);
    LineAttributes Attributes() const;

    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    int m_penWidth = 0;
    int m_penStyle = 0;

private:
    void Assign(const LineAttributes& attributes);
};

// Everything a box, or a row or column of equal boxes, is built from;
// positions and sizes in inches.
struct BoxAttributes {
    std::string name{};
    double x = 0, y = 0, width = 0, height = 0;
    double gap = 0; // between neighbouring boxes
    int count = 1;
    BOOL vertical = FALSE;
    int penWidth = 0; // form units
    int penStyle = PS_INSIDEFRAME;
    COLORREF color = 0;
    BOOL fill = TRUE;
    COLORREF fillColor = 0xFFFFFF;
};

// A rectangle, or a row or column of equal rectangles.
class CBox : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CBox() = default;
    explicit CBox(const BoxAttributes& attributes);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, const BoxAttributes& attributes);
    BoxAttributes Attributes() const;

    double m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    double m_gap = 0;
    int m_count = 1;
    BOOL m_vertical = FALSE;
    int m_penWidth = 0;
    int m_penStyle = 0;
    COLORREF m_fillColor = 0xFFFFFF;
    BOOL m_fill = TRUE;

private:
    void Assign(const BoxAttributes& attributes);
};

// Bytes a picture is stored with: computed from its header (header, colour
// table, padded rows) when the block holds that much of a plain image; the
// whole block for compressed, top-down or otherwise odd images; 0 for none.
LONG StoredPictureBytes(HGLOBAL picture) noexcept;

// Everything a bitmap item is built from besides its picture; positions and
// sizes in inches, the path of the .bmp file the picture came from.
struct BitmapAttributes {
    std::string name{};
    double x = 0, y = 0, width = 0, height = 0;
    std::string path{};
};

// A bitmap picture, stretched to its size.
class CDib : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CDib() = default;
    // Takes ownership of the picture block.
    CDib(const BitmapAttributes& attributes, HGLOBAL picture);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    // Reads a new picture from the path when it is not empty; on failure shows
    // a message and leaves the item as it was (returns FALSE).
    BOOL Set(CItemHost* host, const BitmapAttributes& attributes);
    BitmapAttributes Attributes() const;

    double m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    GlobalHandle m_picture;
    std::string m_path;

private:
    void Assign(const BitmapAttributes& attributes);
};

// Everything an image box or a barcode box is built from; positions and
// sizes in inches, widths in form units.
struct CaptureAttributes {
    std::string name{};
    double x = 0, y = 0, width = 0, height = 0;
    int penWidth = 0;
    int penStyle = PS_INSIDEFRAME;
    COLORREF color = 0;
    std::string title{};
    int titlePointSize = 12;
    LOGFONT titleFont = DefaultTextFont();
    COLORREF titleColor = 0;
    int borderWidth = 0;
    COLORREF borderColor = 0;
};

// What image boxes and barcode boxes share: a captured region with a caption.
class CCaptureItem : public CFormItem {
public:
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, const CaptureAttributes& attributes);
    CaptureAttributes Attributes() const;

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
    explicit CCaptureItem(const CaptureAttributes& attributes);
    void WriteCaption(CArchive& ar) const;
    void ReadCaption(CArchive& ar);
    // The record both capture regions share. The reserved word is stored from
    // schema reservedFrom on; a class keeps its own members between the caption
    // and the picture through SerializeExtra.
    void SerializeCapture(CArchive& ar, UINT reservedFrom);
    virtual void SerializeExtra(CArchive&) {}

private:
    void Assign(const CaptureAttributes& attributes);
};

class CImageBox : public CCaptureItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CImageBox() = default;
    explicit CImageBox(const CaptureAttributes& attributes) : CCaptureItem(attributes) {}
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
};

class CBarCodeBox : public CCaptureItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CBarCodeBox() = default;
    explicit CBarCodeBox(const CaptureAttributes& attributes) : CCaptureItem(attributes) {}
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;

    std::string m_decodedText;
    std::string m_symbology;

protected:
    void SerializeExtra(CArchive& ar) override;
};

// Everything a registration mark is built from; the defaults are those of
// the marks the program creates.
struct RegMarkAttributes {
    std::string name{};
    int penWidth = 10; // form units
    int penStyle = PS_INSIDEFRAME;
    COLORREF color = 0;
    double x = 0, y = 0; // centre, inches
    double radius1 = 0.01, radius2 = 0.04, radius3 = 0.07;
};

// Registration mark: three concentric circles around one centre.
class CRegMark : public CFormItem {
public:
    ORDAVO_DECLARE_SERIAL()
    CRegMark() = default;
    explicit CRegMark(const RegMarkAttributes& attributes);
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormItem> Clone() const override;
    void Draw(CDC* dc) override;
    BOOL Move(CItemHost* host, int dx, int dy) override;
    void Set(CItemHost* host, const RegMarkAttributes& attributes);
    RegMarkAttributes Attributes() const;

    int m_penStyle = PS_INSIDEFRAME;
    int m_penWidth = 0;
    double m_x = 0, m_y = 0;
    double m_radius1 = 0, m_radius2 = 0, m_radius3 = 0;

private:
    void Assign(const RegMarkAttributes& attributes);
};
