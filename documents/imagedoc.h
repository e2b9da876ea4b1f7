// The older page-image document, the "FormImage" document type: the page as
// a packed DIB in movable global memory (a .bmp or .fim file, which is BMP),
// with its palette, geometry and resolution. A two-colour page is registered
// and identified as it is opened, on the same code as the "XFormImage"
// document (a CRasterImage made from the DIB at the resolution taken here is
// what the processor cuts fields from), and is handed to its form the same
// way (CPageDocument). Pages of any other depth are opened for viewing only.
//
// No file extension claims the type and File > Open never leads to it (its
// file-type table opens .fim and .bmp pages in the live type); only code
// opens one. Messages go through the message service.
#pragma once

#include <string>

#include "documents/pagedocument.h"
#include "imaging/library/rasterimage.h"
#include "platform/dc/gdi.h"
#include "platform/globalmem.h"

class CImageDoc : public CPageDocument {
    wxDECLARE_DYNAMIC_CLASS(CImageDoc);

public:
    // What kind of page the DIB holds.
    enum Kind { kOther = 0, kMono = 1, kGrey = 2, kTrueColour = 4 };
    static constexpr int kDefaultResolution = 300;

    CImageDoc() = default;

    HGLOBAL Dib() const noexcept { return m_dib.get(); }
    bool HasPage() const override { return static_cast<bool>(m_dib); }
    // Null when the DIB has no colour table to build one from.
    const CPalette* Palette() const noexcept { return m_palette.IsCreated() ? &m_palette : nullptr; }
    long Width() const noexcept { return m_width; }
    long Height() const noexcept { return m_height; }
    int Resolution() const noexcept { return m_resolution; }
    Kind ImageKind() const noexcept { return m_kind; }

    // Takes size, palette, resolution and kind from the DIB: a resolution
    // outside 200-600 dpi is asked for (anything but an offered answer gives
    // 300 dpi). A DIB with a negative width or height (after "Image is too
    // large."), or one that does not hold the picture its header describes,
    // is freed; false then.
    bool InitImageInfo();
    // Replaces the DIB (the document takes it), freeing the old one and what
    // was taken from it; InitImageInfo takes the new one's size and the rest.
    void SetDib(GlobalHandle dib) noexcept;
    // Registers and identifies a two-colour page; other pages get the box
    // that only black-and-white pages of 200-600 dpi can be read.
    void RegisterPage();

    bool OnNewDocument() override;

protected:
    bool DoOpenDocument(const wxString& file) override;
    // Writes the DIB as a BMP file.
    bool DoSaveDocument(const wxString& file) override;

private:
    void Clear() noexcept;

    GlobalHandle m_dib;
    CPalette m_palette;
    long m_width = 0, m_height = 0;
    std::size_t m_stride = 0;
    int m_bytesPerPixel = 0;
    int m_resolution = kDefaultResolution;
    double m_dpi = kDefaultResolution;
    Kind m_kind = kOther;
    // The page the registration, identification and field cutting work on.
    CRasterImage m_page;
};
