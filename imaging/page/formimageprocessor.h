// The page-processing half of a page-image document: what registration and
// identification found out about a scanned page (its three corner marks,
// resolution, skew and scale, its form and page), the page transform from
// form inches to page pixels, and the cutting and cleaning of field images.
// No window is involved: messages go through the message service.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/globalmem.h"
#include "platform/win32types.h"

class CDib;
class CFormsDoc;
class CRasterImage;
class CFormImageProcessor;

// Where a field's cells lie, in inches relative to the form's "TopLeft1"
// mark: the first cell's rectangle, the cell count, the cell size, the gap
// between cells and the direction. Check-box groups (masks 256 and 512) step
// by their box size instead of the cell size.
struct FieldLayout {
    double left = 0, top = 0, right = 0, bottom = 0;
    int cells = 1;
    double cellWidth = 0, cellHeight = 0, gap = 0;
    BOOL vertical = FALSE;
    int mask = 0;
    double checkWidth = 0, checkHeight = 0;

    bool operator==(const FieldLayout&) const = default;
};

// Moves the layout's rectangle on by one cell and one gap, keeping its size.
void NextBoxRect(FieldLayout& layout) noexcept;

// Identifies the form of a registered page. The program's implementation
// reads the form-ID boxes of every form of the form folder; tests give a fake.
class FormIdentification {
public:
    virtual ~FormIdentification() = default;
    // Writes the processor's form path, form ID, page and scales and answers
    // whether the page was identified.
    virtual BOOL IdentifyForm(CFormImageProcessor& processor, const CRasterImage& page) = 0;
};

// The text of the box shown when a page cannot be registered: the number of
// marks found, the resolution and the tips.
std::string RegistrationTipsText(int markCount, double dpi);

class CFormImageProcessor {
public:
    CFormImageProcessor() = default;
    CFormImageProcessor(const CFormImageProcessor&) = delete;
    CFormImageProcessor& operator=(const CFormImageProcessor&) = delete;

    // The page image the fields are cut from (the document's own; not owned).
    void SetPageImage(const CRasterImage* page) noexcept { m_pageImage = page; }
    const CRasterImage* PageImage() const noexcept { return m_pageImage; }
    // What FindRegistrationMarks calls after a successful registration; none
    // leaves the page unidentified.
    void SetIdentification(FormIdentification* identification) noexcept { m_identification = identification; }

    // Searches the three corner marks of a two-colour page and derives the
    // page's resolution, origin and skew; then identifies the form. TRUE when
    // exactly three marks were found and placed; otherwise the page is left
    // unregistered, with no geometry of an earlier page. The page becomes the
    // one fields are cut from.
    BOOL FindRegistrationMarks(const CRasterImage* page);
    // The scales of a form whose marks are designed spanX inches apart across
    // and spanY inches down: measured over designed distance, the measured
    // distances truncated to whole pixels. Identification calls it for every
    // form it tries. A span or resolution that is not positive changes nothing.
    void SetScaleFromSpan(double spanX, double spanY) noexcept;

    // The page pixel (x from the left, y from the top) of a point in form
    // inches relative to the "TopLeft1" mark.
    POINT PagePixel(double x, double y) const noexcept;

    // A new packed DIB of a rectangle in form inches, 1 or 8 bits per pixel
    // (8 bits: one byte per pixel, 0 black, 1 white), with a black-and-white
    // colour table. Samples outside the page are white. Null without a page
    // or when the block cannot be allocated. The caller owns the block.
    HGLOBAL ExtractRegion1(double left, double top, double right, double bottom) const;
    HGLOBAL ExtractRegion8(double left, double top, double right, double bottom) const;

    // In-place cleaning of an 8-bit region: FillGaps closes white pinholes
    // and nicks inside strokes, Despeckle removes isolated black specks
    // (more eagerly within band pixels of the edge). Both whiten the outer
    // frame and add the pixels they change to m_fillCount or m_speckleCount.
    // Null and anything but an 8-bit DIB are left alone.
    void FillGaps(HGLOBAL dib8);
    void Despeckle(HGLOBAL dib8, int band);

    // Appends one bitmap item per cell of a field, cut, cleaned and placed at
    // its form position (markX, markY: the form position of "TopLeft1").
    void ClipFieldImages(std::vector<std::unique_ptr<CDib>>& list, double markX, double markY,
                         const std::string& name, FieldLayout layout);

    std::string GetFormPath() const { return m_formFile; }

    CFormsDoc* m_formDoc = nullptr; // not owned
    std::string m_formFile;
    std::string m_formId;
    std::string m_page;
    int m_fillCount = 0;
    int m_speckleCount = 0;
    BOOL m_registered = FALSE;
    BOOL m_identified = FALSE;
    double m_dpi = 0;
    double m_tlX = 0, m_tlY = 0;
    double m_trX = 0, m_trY = 0;
    double m_blX = 0, m_blY = 0;
    double m_originX = 0, m_originY = 0;
    double m_skewX = 0, m_skewY = 0;
    double m_scaleX = 1, m_scaleY = 1;

private:
    HGLOBAL ExtractRegion(double left, double top, double right, double bottom, int bits) const;
    void ClearRegistration() noexcept;
    void FailRegistration(int markCount);

    const CRasterImage* m_pageImage = nullptr;
    FormIdentification* m_identification = nullptr;
};
