#include "formmodel/items.h"

#include <climits>
#include <cstring>
#include <fstream>

#include "platform/dib.h"
#include "platform/services/messagebox.h"
#include "common/programfolder.h"

LOGFONT DefaultTextFont()
{
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 49;
    SetFaceName(lf, "Arial");
    return lf;
}

// ---- pictures -------------------------------------------------------------

LONG StoredPictureBytes(HGLOBAL picture) noexcept
{
    if (!picture)
        return 0;
    const std::size_t size = GlobalSize(picture);
    GlobalLockGuard<BITMAPINFOHEADER> hdr(picture);
    if (hdr && DibIsWellFormed(hdr.get(), size) && hdr->biHeight > 0) {
        const std::size_t colours =
            hdr->biClrUsed ? hdr->biClrUsed : (hdr->biBitCount <= 8 ? (std::size_t{1} << hdr->biBitCount) : 0);
        const std::size_t n = hdr->biSize + colours * 4 +
                              DibRowBytes(hdr->biWidth, hdr->biBitCount) * static_cast<std::size_t>(hdr->biHeight);
        if (n <= size && n <= static_cast<std::size_t>(INT32_MAX))
            return static_cast<LONG>(n);
    }
    return size <= static_cast<std::size_t>(INT32_MAX) ? static_cast<LONG>(size) : 0;
}

namespace {

void WritePictureBytes(CArchive& ar, HGLOBAL picture, LONG count)
{
    if (count <= 0)
        return;
    GlobalLockGuard<> p(picture);
    ar.WriteRaw(p.get(), static_cast<std::size_t>(count));
}

GlobalHandle ReadPictureBytes(CArchive& ar, LONG count)
{
    if (count < 0)
        throw ArchiveError(ArchiveError::Kind::Malformed, "negative picture size " + std::to_string(count));
    if (count == 0)
        return {};
    const auto n = static_cast<std::size_t>(count);
    ar.Require(n);
    GlobalHandle h(GlobalAlloc(GHND, n));
    if (!h) {
        ShowMessage("Unable to allocate memory for bitmap!", MB_OK | MB_ICONEXCLAMATION);
        ar.Skip(n);
        return {};
    }
    {
        GlobalLockGuard<> p(h.get());
        ar.ReadRaw(p.get(), n);
    }
    return h;
}

} // namespace

// ---- CText ----------------------------------------------------------------

const CRuntimeClass& CText::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CText>("CText", 5);
    return record;
}

CText::CText(std::string name, std::string text, double x, double y, int alignment, int pointSize, COLORREF color,
             const LOGFONT* font)
    : m_text(std::move(text)), m_pointSize(pointSize), m_x(x), m_y(y), m_alignment(alignment),
      m_font(font ? *font : DefaultTextFont())
{
    m_name = std::move(name);
    m_color = color;
}

void CText::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(m_text);
        ar.WriteDouble(m_x);
        ar.WriteDouble(m_y);
        ar.WriteInt(m_alignment);
        ar.WriteInt(m_pointSize);
        WriteNameColorEditable(ar);
        ar.WriteLogFont(m_font);
        ar.WriteString(m_groupName);
        ar.WriteRect(m_rect);
        WriteObjectList(ar, m_valueSets);
        return;
    }
    const UINT s = ar.GetObjectSchema();
    m_text = ar.ReadString();
    m_x = ar.ReadDouble();
    m_y = ar.ReadDouble();
    m_alignment = ar.ReadInt();
    m_pointSize = ar.ReadInt();
    if (s < 5)
        ar.ReadInt();
    ReadNameColorEditable(ar);
    m_font = ar.ReadLogFont();
    m_groupName = ar.ReadString();
    if (s >= 2)
        m_rect = ar.ReadRect();
    if (s >= 3)
        m_valueSets = ReadObjectList<CDefValues>(ar);
    if (s <= 3) {
        // Older files separated lines with a backslash.
        std::string lines;
        for (char c : m_text) {
            if (c == '\\')
                lines += "\r\n";
            else
                lines += c;
        }
        m_text = std::move(lines);
    }
    LoadDone();
}

std::unique_ptr<CFormItem> CText::Clone() const
{
    auto clone = std::make_unique<CText>(m_name, m_text, m_x, m_y, m_alignment, m_pointSize, m_color, &m_font);
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CText::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y}, true);
}

void CText::Set(CItemHost* host, std::string name, std::string text, double x, double y, int alignment, int pointSize,
                COLORREF color, const LOGFONT& font)
{
    m_name = std::move(name);
    m_text = std::move(text);
    m_x = x;
    m_y = y;
    m_alignment = alignment;
    m_pointSize = pointSize;
    m_color = color;
    m_font = font;
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
    host->UpdateAllViews();
}

// ---- CLine ----------------------------------------------------------------

const CRuntimeClass& CLine::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CLine>("CLine", 2);
    return record;
}

CLine::CLine(std::string name, double x1, double y1, double x2, double y2, int penWidth, int penStyle, COLORREF color)
    : m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2), m_penWidth(penWidth), m_penStyle(penStyle)
{
    m_name = std::move(name);
    m_color = color;
}

void CLine::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteDouble(m_x1);
        ar.WriteDouble(m_y1);
        ar.WriteDouble(m_x2);
        ar.WriteDouble(m_y2);
        ar.WriteInt(m_penWidth);
        ar.WriteInt(m_penStyle);
        WriteNameColorEditable(ar);
        ar.WriteString(m_groupName);
        ar.WriteRect(m_rect);
        return;
    }
    const UINT s = ar.GetObjectSchema();
    m_x1 = ar.ReadDouble();
    m_y1 = ar.ReadDouble();
    m_x2 = ar.ReadDouble();
    m_y2 = ar.ReadDouble();
    m_penWidth = ar.ReadInt();
    m_penStyle = ar.ReadInt();
    ReadNameColorEditable(ar);
    m_groupName = ar.ReadString();
    if (s >= 2)
        m_rect = ar.ReadRect();
    LoadDone();
}

std::unique_ptr<CFormItem> CLine::Clone() const
{
    auto clone = std::make_unique<CLine>(m_name, m_x1, m_y1, m_x2, m_y2, m_penWidth, m_penStyle, m_color);
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CLine::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x1, &m_x2}, {&m_y1, &m_y2});
}

void CLine::Set(CItemHost* host, std::string name, double x1, double y1, double x2, double y2, int penWidth,
                int penStyle, COLORREF color)
{
    m_name = std::move(name);
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    m_penWidth = penWidth;
    m_penStyle = penStyle;
    m_color = color;
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}

// ---- CBox -----------------------------------------------------------------

const CRuntimeClass& CBox::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CBox>("CBox", 4);
    return record;
}

CBox::CBox(std::string name, double x, double y, double width, double height, double gap, int count, BOOL vertical,
           int penWidth, int penStyle, COLORREF color, BOOL fill, COLORREF fillColor)
    : m_x(x), m_y(y), m_width(width), m_height(height), m_gap(gap), m_count(count), m_vertical(vertical),
      m_penWidth(penWidth), m_penStyle(penStyle), m_fillColor(fillColor), m_fill(fill)
{
    m_name = std::move(name);
    m_color = color;
}

void CBox::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteDouble(m_x);
        ar.WriteDouble(m_y);
        ar.WriteDouble(m_width);
        ar.WriteDouble(m_height);
        ar.WriteDouble(m_gap);
        ar.WriteInt(m_count);
        ar.WriteInt(m_vertical);
        ar.WriteInt(m_penWidth);
        ar.WriteInt(m_penStyle);
        WriteNameColorEditable(ar);
        ar.WriteString(m_groupName);
        ar.WriteRect(m_rect);
        ar.WriteDword(m_fillColor);
        ar.WriteInt(m_fill);
        return;
    }
    const UINT s = ar.GetObjectSchema();
    m_x = ar.ReadDouble();
    m_y = ar.ReadDouble();
    m_width = ar.ReadDouble();
    m_height = ar.ReadDouble();
    m_gap = ar.ReadDouble();
    m_count = ar.ReadInt();
    if (s < 4)
        ar.ReadInt();
    m_vertical = ar.ReadInt();
    m_penWidth = ar.ReadInt();
    m_penStyle = ar.ReadInt();
    ReadNameColorEditable(ar);
    m_groupName = ar.ReadString();
    if (s >= 2)
        m_rect = ar.ReadRect();
    if (s >= 3) {
        m_fillColor = ar.ReadDword();
        m_fill = ar.ReadInt();
    } else {
        m_fillColor = 0xFFFFFF;
        m_fill = TRUE;
    }
    LoadDone();
}

std::unique_ptr<CFormItem> CBox::Clone() const
{
    auto clone = std::make_unique<CBox>(m_name, m_x, m_y, m_width, m_height, m_gap, m_count, m_vertical, m_penWidth,
                                        m_penStyle, m_color, m_fill, m_fillColor);
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CBox::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

void CBox::Set(CItemHost* host, std::string name, double x, double y, double width, double height, double gap,
               int count, BOOL vertical, int penWidth, int penStyle, COLORREF color, BOOL fill, COLORREF fillColor)
{
    m_name = std::move(name);
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_gap = gap;
    m_count = count;
    m_vertical = vertical;
    m_penWidth = penWidth;
    m_penStyle = penStyle;
    m_color = color;
    m_fill = fill;
    m_fillColor = fillColor;
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}

// ---- CDib -----------------------------------------------------------------

const CRuntimeClass& CDib::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CDib>("CDib", 3);
    return record;
}

CDib::CDib(std::string name, double x, double y, double width, double height, HGLOBAL picture, std::string path)
    : m_x(x), m_y(y), m_width(width), m_height(height), m_picture(picture), m_path(std::move(path))
{
    m_name = std::move(name);
}

void CDib::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteDouble(m_x);
        ar.WriteDouble(m_y);
        ar.WriteDouble(m_width);
        ar.WriteDouble(m_height);
        const LONG count = StoredPictureBytes(m_picture.get());
        ar.WriteInt(count);
        WriteNameColorEditable(ar);
        ar.WriteString(m_groupName);
        ar.WriteString(m_path);
        ar.WriteRect(m_rect);
        WritePictureBytes(ar, m_picture.get(), count);
        return;
    }
    const UINT s = ar.GetObjectSchema();
    m_x = ar.ReadDouble();
    m_y = ar.ReadDouble();
    m_width = ar.ReadDouble();
    m_height = ar.ReadDouble();
    const LONG count = ar.ReadInt();
    ReadNameColorEditable(ar);
    m_groupName = ar.ReadString();
    if (s >= 3)
        m_path = ar.ReadString();
    if (s >= 2)
        m_rect = ar.ReadRect();
    m_picture = ReadPictureBytes(ar, count);
    LoadDone();
}

std::unique_ptr<CFormItem> CDib::Clone() const
{
    auto clone = std::make_unique<CDib>(m_name, m_x, m_y, m_width, m_height, CopyGlobalHandle(m_picture.get()), m_path);
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CDib::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

BOOL CDib::Set(CItemHost* host, std::string name, double x, double y, double width, double height, std::string path)
{
    if (!path.empty()) {
        std::ifstream in(PathFromText(path), std::ios::binary);
        HGLOBAL picture = in ? ReadDibFile(in) : nullptr;
        if (!picture) {
            ShowMessage("Failed to open bitmap file", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        m_picture.reset(picture);
    }
    m_name = std::move(name);
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_path = std::move(path);
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
    return TRUE;
}

// ---- capture regions ------------------------------------------------------

CCaptureItem::CCaptureItem(std::string name, double x, double y, double width, double height, int penWidth,
                           int penStyle, COLORREF color, std::string title, int titlePointSize,
                           const LOGFONT& titleFont, COLORREF titleColor, int borderWidth, COLORREF borderColor)
    : m_x(x), m_y(y), m_width(width), m_height(height), m_penWidth(penWidth), m_penStyle(penStyle),
      m_title(std::move(title)), m_titlePointSize(titlePointSize), m_titleFont(titleFont), m_titleColor(titleColor),
      m_borderWidth(borderWidth), m_borderColor(borderColor)
{
    m_name = std::move(name);
    m_color = color;
}

BOOL CCaptureItem::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

void CCaptureItem::SetCapture(CItemHost* host, std::string name, double x, double y, double width, double height,
                              int penWidth, int penStyle, COLORREF color, std::string title, int titlePointSize,
                              const LOGFONT& titleFont, COLORREF titleColor, int borderWidth, COLORREF borderColor)
{
    m_name = std::move(name);
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    m_penWidth = penWidth;
    m_penStyle = penStyle;
    m_color = color;
    m_title = std::move(title);
    m_titlePointSize = titlePointSize;
    m_titleFont = titleFont;
    m_titleColor = titleColor;
    m_borderWidth = borderWidth;
    m_borderColor = borderColor;
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}

void CCaptureItem::WriteCaption(CArchive& ar) const
{
    ar.WriteDword(m_titleColor);
    ar.WriteInt(m_titlePointSize);
    ar.WriteLogFont(m_titleFont);
    ar.WriteString(m_title);
    ar.WriteInt(m_borderWidth);
    ar.WriteDword(m_borderColor);
}

void CCaptureItem::ReadCaption(CArchive& ar)
{
    m_titleColor = ar.ReadDword();
    m_titlePointSize = ar.ReadInt();
    m_titleFont = ar.ReadLogFont();
    m_title = ar.ReadString();
    m_borderWidth = ar.ReadInt();
    m_borderColor = ar.ReadDword();
}

void CCaptureItem::SerializeCapture(CArchive& ar, UINT reservedFrom)
{
    if (ar.IsStoring()) {
        ar.WriteDouble(m_x);
        ar.WriteDouble(m_y);
        ar.WriteDouble(m_width);
        ar.WriteDouble(m_height);
        ar.WriteInt(m_penWidth);
        ar.WriteInt(m_penStyle);
        const LONG count = StoredPictureBytes(m_image.get());
        ar.WriteInt(count);
        ar.WriteString(m_name);
        ar.WriteInt(m_reserved);
        ar.WriteDword(m_color);
        ar.WriteInt(m_editable);
        ar.WriteString(m_groupName);
        ar.WriteRect(m_rect);
        WriteCaption(ar);
        SerializeExtra(ar);
        WritePictureBytes(ar, m_image.get(), count);
        return;
    }
    const UINT schema = ar.GetObjectSchema();
    m_x = ar.ReadDouble();
    m_y = ar.ReadDouble();
    m_width = ar.ReadDouble();
    m_height = ar.ReadDouble();
    m_penWidth = ar.ReadInt();
    m_penStyle = ar.ReadInt();
    const LONG count = ar.ReadInt();
    m_name = ar.ReadString();
    m_reserved = schema >= reservedFrom ? ar.ReadInt() : 4096;
    m_color = ar.ReadDword();
    m_editable = ar.ReadInt();
    m_groupName = ar.ReadString();
    m_rect = ar.ReadRect();
    ReadCaption(ar);
    SerializeExtra(ar);
    m_image = ReadPictureBytes(ar, count);
    LoadDone();
}

const CRuntimeClass& CImageBox::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CImageBox>("CImageBox", 2);
    return record;
}

CImageBox::CImageBox(std::string name, double x, double y, double width, double height, int penWidth, int penStyle,
                     COLORREF color, std::string title, int titlePointSize, const LOGFONT& titleFont,
                     COLORREF titleColor, int borderWidth, COLORREF borderColor)
    : CCaptureItem(std::move(name), x, y, width, height, penWidth, penStyle, color, std::move(title), titlePointSize,
                   titleFont, titleColor, borderWidth, borderColor)
{
}

void CImageBox::Serialize(CArchive& ar)
{
    SerializeCapture(ar, 2);
}

std::unique_ptr<CFormItem> CImageBox::Clone() const
{
    auto clone = std::make_unique<CImageBox>(m_name, m_x, m_y, m_width, m_height, m_penWidth, m_penStyle, m_color,
                                             m_title, m_titlePointSize, m_titleFont, m_titleColor, m_borderWidth,
                                             m_borderColor);
    CopyPlacementTo(*clone);
    return clone;
}

void CImageBox::Set(CItemHost* host, std::string name, double x, double y, double width, double height, int penWidth,
                    int penStyle, COLORREF color, std::string title, int titlePointSize, const LOGFONT& titleFont,
                    COLORREF titleColor, int borderWidth, COLORREF borderColor)
{
    SetCapture(host, std::move(name), x, y, width, height, penWidth, penStyle, color, std::move(title), titlePointSize,
               titleFont, titleColor, borderWidth, borderColor);
}

const CRuntimeClass& CBarCodeBox::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CBarCodeBox>("CBarCodeBox", 1);
    return record;
}

CBarCodeBox::CBarCodeBox(std::string name, double x, double y, double width, double height, int penWidth,
                         int penStyle, COLORREF color, std::string title, int titlePointSize, const LOGFONT& titleFont,
                         COLORREF titleColor, int borderWidth, COLORREF borderColor)
    : CCaptureItem(std::move(name), x, y, width, height, penWidth, penStyle, color, std::move(title), titlePointSize,
                   titleFont, titleColor, borderWidth, borderColor)
{
}

void CBarCodeBox::Serialize(CArchive& ar)
{
    SerializeCapture(ar, 1);
}

void CBarCodeBox::SerializeExtra(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(m_decodedText);
        ar.WriteString(m_symbology);
    } else {
        m_decodedText = ar.ReadString();
        m_symbology = ar.ReadString();
    }
}

std::unique_ptr<CFormItem> CBarCodeBox::Clone() const
{
    auto clone = std::make_unique<CBarCodeBox>(m_name, m_x, m_y, m_width, m_height, m_penWidth, m_penStyle, m_color,
                                               m_title, m_titlePointSize, m_titleFont, m_titleColor, m_borderWidth,
                                               m_borderColor);
    CopyPlacementTo(*clone);
    return clone;
}

void CBarCodeBox::Set(CItemHost* host, std::string name, double x, double y, double width, double height,
                      int penWidth, int penStyle, COLORREF color, std::string title, int titlePointSize,
                      const LOGFONT& titleFont, COLORREF titleColor, int borderWidth, COLORREF borderColor)
{
    SetCapture(host, std::move(name), x, y, width, height, penWidth, penStyle, color, std::move(title), titlePointSize,
               titleFont, titleColor, borderWidth, borderColor);
}

// ---- CRegMark -------------------------------------------------------------

const CRuntimeClass& CRegMark::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CRegMark>("CRegMark", 2);
    return record;
}

CRegMark::CRegMark(std::string name, int penWidth, int penStyle, COLORREF color, double x, double y, double radius1,
                   double radius2, double radius3)
    : m_penStyle(penStyle), m_penWidth(penWidth), m_x(x), m_y(y), m_radius1(radius1), m_radius2(radius2),
      m_radius3(radius3)
{
    m_name = std::move(name);
    m_color = color;
    m_editable = FALSE;
}

void CRegMark::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteInt(m_penWidth);
        ar.WriteInt(m_penStyle);
        ar.WriteDouble(m_x);
        ar.WriteDouble(m_y);
        ar.WriteDouble(m_radius1);
        ar.WriteDouble(m_radius2);
        ar.WriteDouble(m_radius3);
        WriteNameColorEditable(ar);
        ar.WriteString(m_groupName);
        ar.WriteRect(m_rect);
        return;
    }
    const UINT s = ar.GetObjectSchema();
    m_penWidth = ar.ReadInt();
    m_penStyle = ar.ReadInt();
    m_x = ar.ReadDouble();
    m_y = ar.ReadDouble();
    m_radius1 = ar.ReadDouble();
    m_radius2 = ar.ReadDouble();
    m_radius3 = ar.ReadDouble();
    ReadNameColorEditable(ar);
    m_groupName = ar.ReadString();
    if (s >= 2)
        m_rect = ar.ReadRect();
    LoadDone();
}

std::unique_ptr<CFormItem> CRegMark::Clone() const
{
    auto clone = std::make_unique<CRegMark>(m_name, m_penWidth, m_penStyle, m_color, m_x, m_y, m_radius1, m_radius2,
                                            m_radius3);
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CRegMark::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

void CRegMark::Set(CItemHost* host, std::string name, int penWidth, int penStyle, COLORREF color, double x, double y,
                   double radius1, double radius2, double radius3)
{
    m_name = std::move(name);
    m_penWidth = penWidth;
    m_penStyle = penStyle;
    m_color = color;
    m_x = x;
    m_y = y;
    m_radius1 = radius1;
    m_radius2 = radius2;
    m_radius3 = radius3;
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}
