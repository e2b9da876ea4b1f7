/*
 * Writes PDF through cairo and draws form content onto it. CPdfDocument owns the PDF surface and
 * one cairo context; its Output streams the bytes into a ReplacingFile, which takes the target
 * path's place only when Finish sees every sheet written without error. Sheets open with
 * BeginSheet and close on EndSheet, the next BeginSheet or Finish, and only the first failure is
 * kept. CPdfDC draws on the document's context in device units, turning logical coordinates less
 * the scroll origin into them; text is laid out with Pango in the faces and sizes of fontmatch.h,
 * and DIB pixels are copied through DibReader into a cairo image.
 */
#include "platform/dc/pdfdc.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/cp1252.h"
#include "platform/dc/dibread.h"
#include "platform/dc/fontmatch.h"
#include "platform/safefile.h"

namespace {

// The PDF surface's own unit is the point, 72 to the inch.
constexpr double kPointsPerInch = 72.0;
constexpr double kDevice = CPdfDocument::kDevicePerInch;
// The thinnest line drawn: a pen of width 0 is one printer dot of 1/600 inch.
constexpr double kThinnestLine = kDevice / 600.0;

void setColour(cairo_t* cr, COLORREF c)
{
    // COLORREF channels of 0..255 become cairo's 0..1.
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

std::string statusText(cairo_status_t status)
{
    return cairo_status_to_string(status);
}

} // namespace

// ---- the document ---------------------------------------------------------

// Where cairo's PDF goes: the replacing file, and the first error writing it
// (cairo's own file output does not report every failed write).
struct CPdfDocument::Output {
    // error is 0 when ReplacingFile opened a file; otherwise errno, or EIO when errno is 0, so a
    // failure is never recorded as 0.
    explicit Output(const std::filesystem::path& path) : file(path), error(file.File() ? 0 : errno != 0 ? errno : EIO) {}

    // cairo's stream callback: after the first failed write nothing more is written and every call
    // answers CAIRO_STATUS_WRITE_ERROR, so the surface goes into error and the first errno is the
    // one reported.
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* out = static_cast<Output*>(closure);
        if (out->error == 0 && std::fwrite(data, 1, length, out->file.File()) != length)
            out->error = errno != 0 ? errno : EIO;
        return out->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }

    ReplacingFile file;
    int error;
};

CPdfDocument::CPdfDocument() = default;

CPdfDocument::CPdfDocument(const std::filesystem::path& path) : m_path(path), m_output(std::make_unique<Output>(path))
{
    // The first sheet gives the real size; letter until then.
    m_surface =
        cairo_pdf_surface_create_for_stream(&Output::Write, m_output.get(), 8.5 * kPointsPerInch, 11 * kPointsPerInch);
    CheckCreated();
}

std::unique_ptr<CPdfDocument> CPdfDocument::ForMeasuring()
{
    std::unique_ptr<CPdfDocument> doc(new CPdfDocument);
    // A null write function makes cairo discard the output: this document only serves for
    // measuring.
    doc->m_surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, 8.5 * kPointsPerInch, 11 * kPointsPerInch);
    doc->CheckCreated();
    return doc;
}

void CPdfDocument::NoteFailure(const std::string& cairoReason)
{
    // Only the first failure is kept; when writing the file failed, its errno text replaces
    // cairo's more general reason.
    if (!m_error.empty())
        return;
    const bool fileFailed = m_output && m_output->error != 0;
    m_error = "Unable to write " + m_path.string() + ": " +
              (fileFailed ? std::string(std::strerror(m_output->error)) : cairoReason);
}

void CPdfDocument::CheckCreated()
{
    const cairo_status_t status = cairo_surface_status(m_surface);
    if (status != CAIRO_STATUS_SUCCESS || (m_output && m_output->error != 0))
        NoteFailure(statusText(status));
}

CPdfDocument::~CPdfDocument()
{
    // Finish commits or abandons the file; after an explicit Finish it only returns the outcome
    // again.
    Finish();
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

bool CPdfDocument::IsOk() const
{
    return m_error.empty();
}

std::string CPdfDocument::Error() const
{
    return m_error;
}

bool CPdfDocument::BeginSheet(double widthInches, double heightInches)
{
    EndSheet();
    if (!IsOk() || m_finished)
        return false;
    // Written as a negation so a NaN size, for which every comparison is false, is refused as
    // well.
    if (!(widthInches >= 0.1 && widthInches <= 200 && heightInches >= 0.1 && heightInches <= 200)) {
        m_error = "A sheet of " + std::to_string(widthInches) + " x " + std::to_string(heightInches) +
                  " inches cannot be printed.";
        return false;
    }
    // The size applies to the page about to be drawn, so it is set before anything is drawn on it.
    cairo_pdf_surface_set_size(m_surface, widthInches * kPointsPerInch, heightInches * kPointsPerInch);
    // One context is made with the first sheet and kept for the later ones.
    if (!m_cr)
        m_cr = cairo_create(m_surface);
    // Clip and matrix are reset from the previous sheet; after the scale one unit is
    // kPointsPerInch / kDevice points, so kDevice units make an inch.
    cairo_identity_matrix(m_cr);
    cairo_reset_clip(m_cr);
    cairo_scale(m_cr, kPointsPerInch / kDevice, kPointsPerInch / kDevice);
    m_widthInches = widthInches;
    m_heightInches = heightInches;
    m_sheetOpen = true;
    return true;
}

void CPdfDocument::EndSheet()
{
    if (!m_sheetOpen)
        return;
    // Emits the page; the surface then starts a fresh one.
    cairo_show_page(m_cr);
    m_sheetOpen = false;
    // Finish keeps the file only when this count is above 0.
    ++m_sheets;
    const cairo_status_t status = cairo_status(m_cr);
    if (status != CAIRO_STATUS_SUCCESS || (m_output && m_output->error != 0))
        NoteFailure(statusText(status));
}

bool CPdfDocument::Finish()
{
    // A second call changes nothing and gives the same outcome.
    if (m_finished)
        return IsOk();
    EndSheet();
    m_finished = true;
    if (m_cr) {
        // m_cr is cleared so the destructor does not destroy it again, and m_finished stops
        // BeginSheet from making a new one.
        cairo_destroy(m_cr);
        m_cr = nullptr;
    }
    // Finishing flushes the last PDF data through Write, so a failed write may show up only here.
    cairo_surface_finish(m_surface);
    const cairo_status_t status = cairo_surface_status(m_surface);
    if (status != CAIRO_STATUS_SUCCESS || (m_output && m_output->error != 0))
        NoteFailure(statusText(status));
    if (m_output) {
        // The file takes the path's place only when all of it was written,
        // and only when there is something in it: a run that drew no sheet
        // (its job failed before printing) leaves the earlier file alone.
        if (!IsOk() || m_sheets == 0) {
            m_output->file.Abandon();
        } else if (m_output->file.Commit() != FileReplace::Done) {
            // NoteFailure then reports this errno text: m_error is still empty on this branch,
            // since IsOk held.
            m_output->error = errno != 0 ? errno : EIO;
            NoteFailure({});
        }
    }
    return IsOk();
}

// ---- the device -----------------------------------------------------------

struct CPdfDC::Layout {
    // Holds one reference to a Pango layout and drops it on destruction.
    PangoLayout* layout = nullptr;
    ~Layout()
    {
        if (layout)
            g_object_unref(layout);
    }
};

CPdfDC::CPdfDC(CPdfDocument& doc, double devicePerThousand)
    : CDC(devicePerThousand, devicePerThousand, true), m_doc(doc), m_cr(doc.Context())
{
    // The document's cairo state is saved here and restored by the destructor, so the clip, pen
    // and source this device sets do not carry into the next device on the same sheet; every
    // drawing method returns early when m_cr is null.
    if (m_cr)
        cairo_save(m_cr);
}

CPdfDC::~CPdfDC()
{
    if (m_cr)
        cairo_restore(m_cr);
}

// The scroll origin is taken off in logical units before ScaleX turns the value into device units.
double CPdfDC::DevX(LONG x) const noexcept { return ScaleX(static_cast<double>(x) - GetScrollOrigin().x); }
double CPdfDC::DevY(LONG y) const noexcept { return ScaleY(static_cast<double>(y) - GetScrollOrigin().y); }

double CPdfDC::PenWidth() const noexcept
{
    const CPen& pen = GetCurrentPen();
    // Width 0 draws the thinnest line, and a nonzero width thinner than that is widened to it.
    return pen.Width() <= 0 ? kThinnestLine : std::max(kThinnestLine, ScaleX(pen.Width()));
}

bool CPdfDC::ApplyPen()
{
    const CPen& pen = GetCurrentPen();
    if (pen.IsNull())
        return false;
    const double w = PenWidth();
    cairo_set_line_width(m_cr, w);
    setColour(m_cr, pen.Color());
    // Dashes follow the pen's width but are at least 1/100 inch, so a thin pen still shows them:
    // PS_DASH is a dash of three units and a gap of one.
    const double unit = std::max(w, kDevice / 100.0);
    std::vector<double> dashes;
    switch (pen.LineStyle()) {
    case PS_DASH: dashes = {3 * unit, unit}; break;
    case PS_DOT: dashes = {unit, unit}; break;
    case PS_DASHDOT: dashes = {3 * unit, unit, unit, unit}; break;
    case PS_DASHDOTDOT: dashes = {3 * unit, unit, unit, unit, unit, unit}; break;
    default: break;
    }
    // The context keeps the last pen's dashes, so an empty list (solid or inside-frame lines) must
    // turn dashing off.
    cairo_set_dash(m_cr, dashes.data(), static_cast<int>(dashes.size()), 0);
    switch (pen.Style() & PS_ENDCAP_MASK) {
    case PS_ENDCAP_FLAT: cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT); break;
    case PS_ENDCAP_SQUARE: cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_SQUARE); break;
    // PS_ENDCAP_ROUND is 0, so it falls to the default; the join below works the same way.
    default: cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_ROUND); break;
    }
    switch (pen.Style() & PS_JOIN_MASK) {
    case PS_JOIN_MITER: cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER); break;
    case PS_JOIN_BEVEL: cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_BEVEL); break;
    default: cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND); break;
    }
    return true;
}

void CPdfDC::FillAndStroke()
{
    const CBrush& brush = GetCurrentBrush();
    // The fill keeps the path so the outline can be stroked over it; a null pen clears the path so
    // it does not join the next shape.
    if (!brush.IsHollow()) {
        setColour(m_cr, brush.Color());
        cairo_fill_preserve(m_cr);
    }
    if (ApplyPen())
        cairo_stroke(m_cr);
    else
        cairo_new_path(m_cr);
}

void CPdfDC::DoLine(POINT from, POINT to)
{
    // A null pen draws no line at all.
    if (!m_cr || !ApplyPen())
        return;
    cairo_move_to(m_cr, DevX(from.x), DevY(from.y));
    cairo_line_to(m_cr, DevX(to.x), DevY(to.y));
    cairo_stroke(m_cr);
}

void CPdfDC::DoPolyline(const POINT* points, int count)
{
    if (!m_cr || count < 2 || !ApplyPen())
        return;
    cairo_move_to(m_cr, DevX(points[0].x), DevY(points[0].y));
    for (int i = 1; i < count; ++i)
        cairo_line_to(m_cr, DevX(points[i].x), DevY(points[i].y));
    cairo_stroke(m_cr);
}

namespace {

struct Box {
    double x, y, w, h;
};

// The shape's box in device units; an inside-frame pen keeps its whole width
// inside it, so the path runs half a pen inside.
Box shapeBox(double x0, double y0, double x1, double y1, const CPen& pen, double penWidth)
{
    // Reversed corners are put in order.
    Box b{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    if (pen.IsInsideFrame() && !pen.IsNull()) {
        // half is held to half the shorter side so the box never turns negative: a pen 10 wide on
        // a 6 by 20 box gives half 3 and a 0 by 14 box.
        const double half = std::min(penWidth / 2.0, std::min(b.w, b.h) / 2.0);
        b = Box{b.x + half, b.y + half, b.w - 2 * half, b.h - 2 * half};
    }
    return b;
}

} // namespace

void CPdfDC::DoRectangle(const RECT& r)
{
    if (!m_cr)
        return;
    const Box b = shapeBox(DevX(r.left), DevY(r.top), DevX(r.right), DevY(r.bottom), GetCurrentPen(), PenWidth());
    cairo_rectangle(m_cr, b.x, b.y, b.w, b.h);
    FillAndStroke();
}

void CPdfDC::DoEllipse(const RECT& r)
{
    if (!m_cr)
        return;
    const Box b = shapeBox(DevX(r.left), DevY(r.top), DevX(r.right), DevY(r.bottom), GetCurrentPen(), PenWidth());
    // A zero-size box is skipped: scaling by zero would leave the context a matrix that cannot be
    // inverted.
    if (b.w <= 0 || b.h <= 0)
        return;
    cairo_save(m_cr);
    cairo_translate(m_cr, b.x + b.w / 2, b.y + b.h / 2);
    cairo_scale(m_cr, b.w / 2, b.h / 2);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(m_cr); // the path keeps its shape; the pen is not scaled
    FillAndStroke();
}

std::unique_ptr<CPdfDC::Layout> CPdfDC::MakeLayout(std::string_view text)
{
    auto layout = std::make_unique<Layout>();
    // Made on m_cr so the layout measures in the context's current device units.
    layout->layout = pango_cairo_create_layout(m_cr);
    // Metrics independent of the device, as on paper.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout->layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout->layout);

    const LOGFONT& lf = GetCurrentFont().GetLogFont();
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, DeviceFaceName(lf).c_str());
    pango_font_description_set_weight(desc, static_cast<PangoWeight>(DeviceFontWeight(lf)));
    pango_font_description_set_style(desc, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The clamp keeps the absolute size positive and finite whatever lfHeight holds.
    const double em = std::clamp(EmHeightOnDevice(lf, DevicePerInchY()), 0.01, 1e6);
    pango_font_description_set_absolute_size(desc, em * PANGO_SCALE);
    pango_layout_set_font_description(layout->layout, desc);
    pango_font_description_free(desc);

    PangoAttrList* attrs = pango_attr_list_new();
    if (lf.lfUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (lf.lfStrikeOut)
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout->layout, attrs);
    pango_attr_list_unref(attrs);

    // One line: line breaks are dropped, as a single-line text call would.
    std::string line;
    line.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            line.push_back(c);
    // The text is in CP1252, while Pango takes UTF-8.
    const std::string utf8 = Cp1252ToUtf8(line);
    pango_layout_set_text(layout->layout, utf8.c_str(), static_cast<int>(utf8.size()));
    return layout;
}

void CPdfDC::DoText(POINT at, std::string_view text)
{
    if (!m_cr)
        return;
    const auto layout = MakeLayout(text);
    PangoRectangle logical;
    pango_layout_get_extents(layout->layout, nullptr, &logical);
    // Pango gives sizes in its own units; dividing by PANGO_SCALE gives device units, the baseline
    // counted from the layout's top.
    const double w = static_cast<double>(logical.width) / PANGO_SCALE;
    const double h = static_cast<double>(logical.height) / PANGO_SCALE;
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout->layout)) / PANGO_SCALE;
    double x = DevX(at.x), y = DevY(at.y);
    // TA_CENTER (6) masks both horizontal bits: 2 is right, 6 centre, 0 left.
    switch (GetTextAlign() & TA_CENTER) {
    case TA_RIGHT: x -= w; break;
    case TA_CENTER: x -= w / 2.0; break;
    default: break;
    }
    // TA_BASELINE (24) masks the vertical bits: 8 is bottom, 24 baseline, 0 top.
    switch (GetTextAlign() & TA_BASELINE) {
    case TA_BOTTOM: y -= h; break;
    case TA_BASELINE: y -= baseline; break;
    default: break;
    }
    // An opaque background fills the text's logical box before the text is drawn.
    if (GetBkMode() == OPAQUE) {
        setColour(m_cr, GetBkColor());
        cairo_rectangle(m_cr, x, y, w, h);
        cairo_fill(m_cr);
    }
    setColour(m_cr, GetTextColor());
    cairo_move_to(m_cr, x, y);
    pango_cairo_show_layout(m_cr, layout->layout);
    // Clears the current point left by cairo_move_to, so the next shape starts a fresh path.
    cairo_new_path(m_cr);
}

SIZE CPdfDC::DoTextExtent(std::string_view text, int* ascent)
{
    if (!m_cr) {
        if (ascent)
            *ascent = 0;
        return SIZE{0, 0};
    }
    const auto layout = MakeLayout(text);
    PangoRectangle logical;
    pango_layout_get_extents(layout->layout, nullptr, &logical);
    // Device units back to logical units of 1/kUnitsPerInch inch.
    const double toLogicalX = kUnitsPerInch / DevicePerInchX();
    const double toLogicalY = kUnitsPerInch / DevicePerInchY();
    if (ascent)
        *ascent = static_cast<int>(
            std::lround(static_cast<double>(pango_layout_get_baseline(layout->layout)) / PANGO_SCALE * toLogicalY));
    return SIZE{static_cast<LONG>(std::lround(static_cast<double>(logical.width) / PANGO_SCALE * toLogicalX)),
                static_cast<LONG>(std::lround(static_cast<double>(logical.height) / PANGO_SCALE * toLogicalY))};
}

bool CPdfDC::DoDib(const RECT& dest, const BITMAPINFOHEADER* info, const void* bits, const RECT& source, bool)
{
    if (!m_cr)
        return false;
    const double x = DevX(dest.left), y = DevY(dest.top);
    const double w = DevX(dest.right) - x, h = DevY(dest.bottom) - y;
    const int sw = source.Width(), sh = source.Height();
    // An empty target or source draws nothing, yet counts as painted.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return true;

    // An image of the source rectangle only; RGB24 keeps each pixel in 32 bits and leaves the top
    // byte unused.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sw, sh);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return false;
    }
    // cairo requires a flush before its pixel memory is written directly and
    // cairo_surface_mark_dirty after.
    cairo_surface_flush(image);
    const DibReader reader(info, bits);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    // Rows run top-down; reader.Row finds the stored row in a bottom-up DIB.
    for (LONG row = source.top; row < source.bottom; ++row) {
        const BYTE* in = reader.Row(row);
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(row - source.top) * stride);
        for (LONG col = source.left; col < source.right; ++col) {
            BYTE rgb[3];
            reader.Pixel(in, col, rgb);
            // Packed as 0x00RRGGBB in a native 32-bit word, the layout RGB24 uses.
            out[col - source.left] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
        }
    }
    cairo_surface_mark_dirty(image);

    cairo_save(m_cr);
    // The clip keeps a smoothed edge inside the target; the scale stretches each source pixel to
    // w/sw units, e.g. 100 pixels into 300 units gives 3.
    cairo_rectangle(m_cr, x, y, w, h);
    cairo_clip(m_cr);
    cairo_translate(m_cr, x, y);
    cairo_scale(m_cr, w / sw, h / sh);
    cairo_set_source_surface(m_cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cr),
                             GetStretchBltMode() == HALFTONE ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
    cairo_surface_destroy(image);
    return true;
}

RECT CPdfDC::DoClipBox() const
{
    const ClipState& clip = GetClip();
    // A clip that leaves nothing gives an empty RECT.
    if (clip.clipped)
        return clip.device.IsEmpty() ? RECT{} : clip.device;
    // Unclipped, the whole sheet in device units is drawable.
    return RECT{0, 0, static_cast<LONG>(std::lround(m_doc.SheetWidthInches() * kDevice)),
                static_cast<LONG>(std::lround(m_doc.SheetHeightInches() * kDevice))};
}

void CPdfDC::DoSelectClip(const ClipState& clip)
{
    if (!m_cr)
        return;
    cairo_reset_clip(m_cr);
    if (clip.clipped) {
        // clip.device is in device units, the context's units since BeginSheet's scale; a negative
        // width or height is taken as 0, leaving nothing drawable.
        cairo_rectangle(m_cr, clip.device.left, clip.device.top, std::max<LONG>(clip.device.Width(), 0),
                        std::max<LONG>(clip.device.Height(), 0));
        cairo_clip(m_cr);
    }
}

bool CPdfDC::DoReadBits(POINT, const BITMAPINFOHEADER*, BYTE*)
{
    // A PDF page cannot be read back, so no pixels are returned.
    return false;
}
