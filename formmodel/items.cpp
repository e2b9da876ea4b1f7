/*
 * Implements the static items, capture regions and registration mark. Each item class copies an
 * attribute struct in through Assign and out through Attributes. Its Serialize writes fields in a
 * fixed order and reads them back according to the record's schema number. Clone is built from
 * Attributes plus CopyPlacementTo, Move goes through MoveCoordinates, and Set assigns, flags
 * recalculation and marks the host modified. A picture's byte count is written among the fields
 * and its raw bytes at the record's end. Image boxes and barcode boxes share one record through
 * SerializeCapture, with SerializeExtra as the hook for class-specific fields.
 */
#include "formmodel/items.h"

#include <climits>
#include <cstring>
#include <fstream>

#include "platform/dib.h"
#include "platform/services/messagebox.h"
#include "common/programfolder.h"
#include "common/strings.h"

LOGFONT TitleTextFont()
{
    LOGFONT font;
    SetFaceName(font, "Arial");
    // A negative LOGFONT height asks GDI for a character height of 16 rather than a cell height.
    font.lfHeight = -16;
    font.lfWeight = FW_NORMAL;
    // These precision, quality and pitch values differ from DefaultTextFont's, so the two fonts
    // are not interchangeable even though face, height and weight match.
    font.lfClipPrecision = 1;
    font.lfQuality = 2;
    font.lfPitchAndFamily = 2;
    return font;
}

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
    // A null handle gives 0, so the serializers write a count of 0 and no picture bytes.
    if (!picture)
        return 0;
    const std::size_t size = GlobalSize(picture);
    GlobalLockGuard<BITMAPINFOHEADER> hdr(picture);
    // Only well-formed bottom-up images (positive height) get a computed size; top-down or
    // rejected headers fall through to the whole block.
    if (hdr && DibIsWellFormed(hdr.get(), size) && hdr->biHeight > 0) {
        // Colour table entries: biClrUsed when set, else 2 to the bit depth for 8 bits or fewer (8
        // bpp gives 256, 1 bpp gives 2), and none above 8.
        const std::size_t colours =
            hdr->biClrUsed ? hdr->biClrUsed : (hdr->biBitCount <= 8 ? (std::size_t{1} << hdr->biBitCount) : 0);
        // Example: a 40-byte header, 8 bpp with 256 colours, 100 pixels wide (100-byte rows) and
        // 50 high gives 40 + 1024 + 5000 = 6064 bytes.
        const std::size_t n = hdr->biSize + colours * 4 +
                              DibRowBytes(hdr->biWidth, hdr->biBitCount) * static_cast<std::size_t>(hdr->biHeight);
        // The computed size must fit inside the block, so writing never reads past it, and must
        // fit in a LONG.
        if (n <= size && n <= static_cast<std::size_t>(INT32_MAX))
            return static_cast<LONG>(n);
    }
    // Otherwise the whole block is stored; a block larger than INT32_MAX gives 0, so no picture is
    // written.
    return size <= static_cast<std::size_t>(INT32_MAX) ? static_cast<LONG>(size) : 0;
}

namespace {

void WritePictureBytes(CArchive& ar, HGLOBAL picture, LONG count)
{
    // A count of 0 writes nothing, which matches ReadPictureBytes returning an empty handle for 0.
    if (count <= 0)
        return;
    GlobalLockGuard<> p(picture);
    ar.WriteRaw(p.get(), static_cast<std::size_t>(count));
}

GlobalHandle ReadPictureBytes(CArchive& ar, LONG count)
{
    // The count comes from the file, so a negative one is refused as malformed instead of being
    // cast to a huge size.
    if (count < 0)
        throw ArchiveError(ArchiveError::Kind::Malformed, "negative picture size " + std::to_string(count));
    if (count == 0)
        return {};
    const auto n = static_cast<std::size_t>(count);
    // The count is checked against the archive through Require before GlobalAlloc is tried.
    ar.Require(n);
    GlobalHandle h(GlobalAlloc(GHND, n));
    // On allocation failure the bytes are skipped so the next record stays aligned, and the item
    // loads without a picture.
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
    // Schema 5 is the one written; Serialize below still reads records of schemas before it.
    static const CRuntimeClass record = MakeItemClass<CText>("CText", 5);
    return record;
}

CText::CText(const TextAttributes& attributes)
{
    Assign(attributes);
}

// Only the attribute fields are set; group name, rectangle, value sets and editable flag keep
// whatever the item held.
void CText::Assign(const TextAttributes& a)
{
    m_name = a.name;
    m_text = a.text;
    m_x = a.x;
    m_y = a.y;
    m_alignment = a.alignment;
    m_pointSize = a.pointSize;
    m_color = a.color;
    m_font = a.font;
}

TextAttributes CText::Attributes() const
{
    return {.name = m_name,
            .text = m_text,
            .x = m_x,
            .y = m_y,
            .alignment = m_alignment,
            .pointSize = m_pointSize,
            .color = m_color,
            .font = m_font};
}

// The stored order must match the read order below field for field; a field is added only by
// appending it under a new schema.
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
    // The schema of the record being read decides which optional fields follow.
    const UINT s = ar.GetObjectSchema();
    m_text = ar.ReadString();
    m_x = ar.ReadDouble();
    m_y = ar.ReadDouble();
    m_alignment = ar.ReadInt();
    m_pointSize = ar.ReadInt();
    // Records before schema 5 hold an extra integer after the point size; it is read and thrown
    // away to keep the following fields aligned.
    if (s < 5)
        ar.ReadInt();
    ReadNameColorEditable(ar);
    m_font = ar.ReadLogFont();
    m_groupName = ar.ReadString();
    // Before schema 2 there is no stored rectangle, and m_rect stays as the new object had it.
    if (s >= 2)
        m_rect = ar.ReadRect();
    // Value sets exist from schema 3 on; schema 2 records leave the list empty, so the conversion
    // loop below does nothing for them.
    if (s >= 3)
        m_valueSets = ReadObjectList<CDefValues>(ar);
    // Schemas 4 and 5 already store CR LF, so only 3 and below are converted; "Name\Street"
    // becomes "Name", CR LF, "Street".
    if (s <= 3) {
        // Older files separated lines with a backslash, in the text and in the
        // value-set entries saved from it alike.
        const auto lines = [](const std::string& text) { return ReplaceAll(text, "\\", "\r\n"); };
        m_text = lines(m_text);
        for (auto& entry : m_valueSets)
            entry->m_text = lines(entry->m_text);
    }
    // LoadDone is called only after every field of the record has been read.
    LoadDone();
}

std::unique_ptr<CFormItem> CText::Clone() const
{
    // m_valueSets is not part of TextAttributes, so a clone starts with no value sets; everything
    // beyond the attributes reaches it only through CopyPlacementTo.
    auto clone = std::make_unique<CText>(Attributes());
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CText::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y}, true);
}

void CText::Set(CItemHost* host, const TextAttributes& attributes)
{
    Assign(attributes);
    m_recalc = TRUE;
    // Unlike the other items' Set, text also asks the host to redraw every view at once.
    host->SetModifiedFlag(TRUE);
    host->UpdateAllViews();
}

// ---- CLine ----------------------------------------------------------------

const CRuntimeClass& CLine::classRecord() noexcept
{
    // Schema 2 is written; schema 1 records lack only the rectangle.
    static const CRuntimeClass record = MakeItemClass<CLine>("CLine", 2);
    return record;
}

CLine::CLine(const LineAttributes& attributes)
{
    Assign(attributes);
}

void CLine::Assign(const LineAttributes& a)
{
    m_name = a.name;
    m_x1 = a.x1;
    m_y1 = a.y1;
    m_x2 = a.x2;
    m_y2 = a.y2;
    m_penWidth = a.penWidth;
    m_penStyle = a.penStyle;
    m_color = a.color;
}

LineAttributes CLine::Attributes() const
{
    return {.name = m_name,
            .x1 = m_x1,
            .y1 = m_y1,
            .x2 = m_x2,
            .y2 = m_y2,
            .penWidth = m_penWidth,
            .penStyle = m_penStyle,
            .color = m_color};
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
    auto clone = std::make_unique<CLine>(Attributes());
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CLine::Move(CItemHost* host, int dx, int dy)
{
    // Both endpoints get the same offsets, so the line moves without changing its length or angle.
    return MoveCoordinates(host, dx, dy, {&m_x1, &m_x2}, {&m_y1, &m_y2});
}

void CLine::Set(CItemHost* host, const LineAttributes& attributes)
{
    Assign(attributes);
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}

// ---- CBox -----------------------------------------------------------------

const CRuntimeClass& CBox::classRecord() noexcept
{
    // Schema 4 is written; older records carry a discarded integer and may lack rectangle and
    // fill.
    static const CRuntimeClass record = MakeItemClass<CBox>("CBox", 4);
    return record;
}

CBox::CBox(const BoxAttributes& attributes)
{
    Assign(attributes);
}

void CBox::Assign(const BoxAttributes& a)
{
    m_name = a.name;
    m_x = a.x;
    m_y = a.y;
    m_width = a.width;
    m_height = a.height;
    m_gap = a.gap;
    m_count = a.count;
    m_vertical = a.vertical;
    m_penWidth = a.penWidth;
    m_penStyle = a.penStyle;
    m_color = a.color;
    m_fill = a.fill;
    m_fillColor = a.fillColor;
}

BoxAttributes CBox::Attributes() const
{
    return {.name = m_name,
            .x = m_x,
            .y = m_y,
            .width = m_width,
            .height = m_height,
            .gap = m_gap,
            .count = m_count,
            .vertical = m_vertical,
            .penWidth = m_penWidth,
            .penStyle = m_penStyle,
            .color = m_color,
            .fill = m_fill,
            .fillColor = m_fillColor};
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
        // The fill colour and flag come after the rectangle because schema 3 appended them at the
        // record's end.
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
    // Records before schema 4 hold an extra integer after the count; it is read and discarded.
    if (s < 4)
        ar.ReadInt();
    m_vertical = ar.ReadInt();
    m_penWidth = ar.ReadInt();
    m_penStyle = ar.ReadInt();
    ReadNameColorEditable(ar);
    m_groupName = ar.ReadString();
    if (s >= 2)
        m_rect = ar.ReadRect();
    // Without stored fill fields the box is filled with 0xFFFFFF, the same values BoxAttributes
    // defaults to.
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
    auto clone = std::make_unique<CBox>(Attributes());
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CBox::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

void CBox::Set(CItemHost* host, const BoxAttributes& attributes)
{
    Assign(attributes);
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}

// ---- CDib -----------------------------------------------------------------

const CRuntimeClass& CDib::classRecord() noexcept
{
    // Schema 3 is written; schema 2 added the rectangle and schema 3 the file path.
    static const CRuntimeClass record = MakeItemClass<CDib>("CDib", 3);
    return record;
}

CDib::CDib(const BitmapAttributes& attributes, HGLOBAL picture) : m_picture(picture)
{
    Assign(attributes);
}

void CDib::Assign(const BitmapAttributes& a)
{
    m_name = a.name;
    m_x = a.x;
    m_y = a.y;
    m_width = a.width;
    m_height = a.height;
    m_path = a.path;
}

BitmapAttributes CDib::Attributes() const
{
    return {.name = m_name, .x = m_x, .y = m_y, .width = m_width, .height = m_height, .path = m_path};
}

void CDib::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteDouble(m_x);
        ar.WriteDouble(m_y);
        ar.WriteDouble(m_width);
        ar.WriteDouble(m_height);
        // The count is computed once and used both for the stored integer and for the bytes
        // written, so the two always agree.
        const LONG count = StoredPictureBytes(m_picture.get());
        ar.WriteInt(count);
        WriteNameColorEditable(ar);
        ar.WriteString(m_groupName);
        ar.WriteString(m_path);
        ar.WriteRect(m_rect);
        // The picture bytes end the record and follow the rectangle, although their count is
        // stored near the start.
        WritePictureBytes(ar, m_picture.get(), count);
        return;
    }
    const UINT s = ar.GetObjectSchema();
    m_x = ar.ReadDouble();
    m_y = ar.ReadDouble();
    m_width = ar.ReadDouble();
    m_height = ar.ReadDouble();
    // The count is held until every other field has been read, because the bytes themselves lie at
    // the record's end.
    const LONG count = ar.ReadInt();
    ReadNameColorEditable(ar);
    m_groupName = ar.ReadString();
    if (s >= 3)
        m_path = ar.ReadString();
    if (s >= 2)
        m_rect = ar.ReadRect();
    // A negative stored count throws an ArchiveError here, after the other fields have already
    // been assigned.
    m_picture = ReadPictureBytes(ar, count);
    LoadDone();
}

std::unique_ptr<CFormItem> CDib::Clone() const
{
    // The clone gets its own copy of the picture block, so the two items never share one handle.
    auto clone = std::make_unique<CDib>(Attributes(), CopyGlobalHandle(m_picture.get()));
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CDib::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

BOOL CDib::Set(CItemHost* host, const BitmapAttributes& attributes)
{
    // An empty path keeps the current picture and changes only the attributes.
    if (!attributes.path.empty()) {
        std::ifstream in(PathFromText(attributes.path), std::ios::binary);
        HGLOBAL picture = in ? ReadDibFile(in) : nullptr;
        // A failed open or read returns before Assign, so neither the picture nor the attributes
        // change.
        if (!picture) {
            ShowMessage("Failed to open bitmap file", MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        // The old picture is released only once the new one has been read.
        m_picture.reset(picture);
    }
    Assign(attributes);
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
    return TRUE;
}

// ---- capture regions ------------------------------------------------------

CCaptureItem::CCaptureItem(const CaptureAttributes& attributes)
{
    Assign(attributes);
}

// The captured image and the editable flag are not attributes and stay untouched.
void CCaptureItem::Assign(const CaptureAttributes& a)
{
    m_name = a.name;
    m_x = a.x;
    m_y = a.y;
    m_width = a.width;
    m_height = a.height;
    m_penWidth = a.penWidth;
    m_penStyle = a.penStyle;
    m_color = a.color;
    m_title = a.title;
    m_titlePointSize = a.titlePointSize;
    m_titleFont = a.titleFont;
    m_titleColor = a.titleColor;
    m_borderWidth = a.borderWidth;
    m_borderColor = a.borderColor;
}

CaptureAttributes CCaptureItem::Attributes() const
{
    return {.name = m_name,
            .x = m_x,
            .y = m_y,
            .width = m_width,
            .height = m_height,
            .penWidth = m_penWidth,
            .penStyle = m_penStyle,
            .color = m_color,
            .title = m_title,
            .titlePointSize = m_titlePointSize,
            .titleFont = m_titleFont,
            .titleColor = m_titleColor,
            .borderWidth = m_borderWidth,
            .borderColor = m_borderColor};
}

BOOL CCaptureItem::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

void CCaptureItem::Set(CItemHost* host, const CaptureAttributes& attributes)
{
    Assign(attributes);
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}

// The caption's write order here must stay the mirror of ReadCaption's.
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

// Name, reserved word, colour and editable flag are written inline here, not through
// WriteNameColorEditable, because the reserved word sits between name and colour.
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
        // SerializeExtra runs between caption and picture in both directions; the base version
        // adds nothing.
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
    // Before schema reservedFrom the word is absent and takes 4096, the field's own initial value.
    // Image boxes pass 2, so their schema 1 records lack it; barcode boxes pass 1.
    m_reserved = schema >= reservedFrom ? ar.ReadInt() : 4096;
    m_color = ar.ReadDword();
    m_editable = ar.ReadInt();
    m_groupName = ar.ReadString();
    // The rectangle is read unconditionally, because both capture classes stored it from their
    // first schema.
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

void CImageBox::Serialize(CArchive& ar)
{
    SerializeCapture(ar, 2);
}

std::unique_ptr<CFormItem> CImageBox::Clone() const
{
    // m_image is not in CaptureAttributes, so the clone comes back without the captured image.
    auto clone = std::make_unique<CImageBox>(Attributes());
    CopyPlacementTo(*clone);
    return clone;
}

const CRuntimeClass& CBarCodeBox::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CBarCodeBox>("CBarCodeBox", 1);
    return record;
}

void CBarCodeBox::Serialize(CArchive& ar)
{
    SerializeCapture(ar, 1);
}

void CBarCodeBox::SerializeExtra(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The decoded text is written before the symbology, and the read branch keeps that order.
        ar.WriteString(m_decodedText);
        ar.WriteString(m_symbology);
    } else {
        m_decodedText = ar.ReadString();
        m_symbology = ar.ReadString();
    }
}

std::unique_ptr<CFormItem> CBarCodeBox::Clone() const
{
    // The clone has no decoded text or symbology, since neither belongs to CaptureAttributes.
    auto clone = std::make_unique<CBarCodeBox>(Attributes());
    CopyPlacementTo(*clone);
    return clone;
}

// ---- CRegMark -------------------------------------------------------------

const CRuntimeClass& CRegMark::classRecord() noexcept
{
    static const CRuntimeClass record = MakeItemClass<CRegMark>("CRegMark", 2);
    return record;
}

CRegMark::CRegMark(const RegMarkAttributes& attributes)
{
    Assign(attributes);
    // Set after Assign, so every mark built this way, clones included, starts not editable.
    m_editable = FALSE;
}

void CRegMark::Assign(const RegMarkAttributes& a)
{
    m_name = a.name;
    m_penWidth = a.penWidth;
    m_penStyle = a.penStyle;
    m_color = a.color;
    m_x = a.x;
    m_y = a.y;
    m_radius1 = a.radius1;
    m_radius2 = a.radius2;
    m_radius3 = a.radius3;
}

RegMarkAttributes CRegMark::Attributes() const
{
    return {.name = m_name,
            .penWidth = m_penWidth,
            .penStyle = m_penStyle,
            .color = m_color,
            .x = m_x,
            .y = m_y,
            .radius1 = m_radius1,
            .radius2 = m_radius2,
            .radius3 = m_radius3};
}

void CRegMark::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Unlike the other items, the pen fields come before the position here; the read order
        // matches.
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
    // Schema 1 records lack the rectangle.
    if (s >= 2)
        m_rect = ar.ReadRect();
    LoadDone();
}

std::unique_ptr<CFormItem> CRegMark::Clone() const
{
    auto clone = std::make_unique<CRegMark>(Attributes());
    CopyPlacementTo(*clone);
    return clone;
}

BOOL CRegMark::Move(CItemHost* host, int dx, int dy)
{
    return MoveCoordinates(host, dx, dy, {&m_x}, {&m_y});
}

void CRegMark::Set(CItemHost* host, const RegMarkAttributes& attributes)
{
    Assign(attributes);
    m_recalc = TRUE;
    host->SetModifiedFlag(TRUE);
}
