/*
 * Loads, checks and saves a page held as a DIB in global memory. DoOpenDocument reads the file,
 * InitImageInfo checks the header and derives size, kind, palette and resolution, and RegisterPage
 * passes a two-colour page to the page road. Clear keeps the derived fields in step with m_dib, so
 * a rejected DIB leaves no DIB and a zero size.
 */
#include "documents/imagedoc.h"

#include <filesystem>
#include <fstream>
#include <utility>

#include <wx/app.h>
#include <wx/utils.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/strings.h"
#include "documents/resolutiondlg.h"
#include "imaging/page/offeredresolution.h"
#include "platform/dc/dibpaint.h"
#include "platform/dib.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "workflow/pageroad.h"

wxIMPLEMENT_DYNAMIC_CLASS(CImageDoc, CPageDocument);

namespace {

constexpr char kCannotLoad[] = "Cannot load form image.";

// The resolution of a page that reports one outside 200-600 dpi: asked, and
// 300 dpi for anything but an answer (always, in a run without a person).
int AskResolution()
{
    if (IsUnattended())
        return CImageDoc::kDefaultResolution;
    CResolutionDlg dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    return dialog.ShowModal() == wxID_OK ? dialog.ChosenDpi() : CImageDoc::kDefaultResolution;
}

} // namespace

bool CImageDoc::OnNewDocument()
{
    // An empty document: nothing of the framework's new file.
    return true;
}

void CImageDoc::Clear() noexcept
{
    // Each field taken from the DIB goes back to its empty value, so HasPage, Width and Height
    // agree after a failure.
    m_dib.reset();
    m_palette.DeleteObject();
    m_page.Release();
    m_width = m_height = 0;
    m_stride = 0;
    m_bytesPerPixel = 0;
    m_kind = kOther;
}

void CImageDoc::SetDib(GlobalHandle dib) noexcept
{
    // Clearing first resets size and kind, so until InitImageInfo runs they describe no picture
    // rather than the old one.
    Clear();
    m_dib = std::move(dib);
}

bool CImageDoc::InitImageInfo()
{
    m_palette.DeleteObject();
    m_page.Release();
    if (!m_dib)
        return false;
    // Only the verdict is recorded inside the locked block; freeing the DIB and showing the
    // message wait until the lock guard has released the memory.
    enum class Verdict { Good, TooLarge, Unreadable } verdict = Verdict::Good;
    LONG pelsPerMeter = 0;
    {
        GlobalLockGuard<BITMAPINFOHEADER> header(m_dib.get());
        const std::size_t size = GlobalSize(m_dib.get());
        if (!header || size < sizeof(BITMAPINFOHEADER)) {
            verdict = Verdict::Unreadable;
        } else if (header->biWidth < 0 || header->biHeight < 0) {
            verdict = Verdict::TooLarge;
        } else if (!DibIsWellFormed(header.get(), size) ||
                   !RasterSizeAllowed(header->biWidth, header->biHeight, header->biBitCount)) {
            // A header that promises more than the file holds is never read past.
            verdict = Verdict::Unreadable;
        } else {
            BITMAPINFOHEADER& h = *header.get();
            m_width = h.biWidth;
            m_height = h.biHeight;
            m_stride = DibRowBytes(h.biWidth, h.biBitCount);
            m_bytesPerPixel = h.biBitCount / 8;
            // An uncompressed DIB that leaves biSizeImage zero gets stride x height written back
            // into its own header.
            if (h.biSizeImage == 0 && h.biCompression == BI_RGB)
                h.biSizeImage = static_cast<DWORD>(m_stride * static_cast<std::size_t>(h.biHeight));
            // A one-bit DIB that leaves biClrUsed zero is given its two colours.
            if (h.biBitCount == 1 && h.biClrUsed == 0)
                h.biClrUsed = 2;
            m_kind = h.biBitCount == 1 ? kMono : h.biBitCount == 8 ? kGrey : h.biBitCount == 24 ? kTrueColour : kOther;
            pelsPerMeter = h.biXPelsPerMeter;
        }
    }
    if (verdict != Verdict::Good) {
        Clear();
        if (verdict == Verdict::TooLarge)
            ShowMessage("Image is too large.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!CreateDibPalette(m_dib.get(), m_palette))
        m_palette.DeleteObject();
    // Pixels per metre divided by 39.4 gives dots per inch: 11811 gives 299.8, rounded to 300. A
    // header with no resolution gives 0, which is then asked for.
    m_dpi = RoundToInt(pelsPerMeter / 39.4);
    if (m_dpi < workflow::kMinPageDpi || m_dpi > workflow::kMaxPageDpi)
        m_dpi = AskResolution();
    m_resolution = static_cast<int>(m_dpi);
    // The page the processing code reads, at the resolution taken here.
    if (m_page.CreateFromGlobalDib(m_dib.get())) {
        m_page.SetHorzDpi(m_resolution);
        m_page.SetVertDpi(m_resolution);
    }
    return true;
}

void CImageDoc::RegisterPage()
{
    // A greyscale or colour page, or one whose raster page could not be built, is shown but not
    // identified.
    if (m_kind != kMono || !m_page.IsValid()) {
        ShowMessage("Only black and white images with a resolution of 200-600 DPI\n"
                    "can be used with image recognition. Please rescan the image!",
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    PageRoad().RegisterAndIdentify(m_processor, m_page);
}

bool CImageDoc::DoOpenDocument(const wxString& file)
{
    wxBusyCursor wait;
    const std::string path = FromWx(file);
    std::ifstream in(PathFromText(path), std::ios::binary);
    if (!in) {
        ShowMessage("Cannot open the file " + path + ".", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    SetFileTime(path);
    Clear();
    m_dib.reset(ReadDibFile(in));
    if (m_dib)
        InitImageInfo();
    // This check covers both a file that ReadDibFile could not read and one that InitImageInfo
    // rejected, since a rejection frees the DIB.
    if (!m_dib) {
        ShowMessage(kCannotLoad, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Views learn of the new page before it is registered and identified.
    UpdateAllViews(nullptr, PageChangedHint());
    RegisterPage();
    return true;
}

bool CImageDoc::DoSaveDocument(const wxString& file)
{
    wxBusyCursor wait;
    // With no DIB there is nothing to write, and no message is shown.
    if (!m_dib)
        return false;
    // The name as the file system spells it, letters outside cp1252 too.
    if (!SaveDibToFile(m_dib.get(), std::filesystem::path(file.utf8_string()))) {
        ShowMessage(kCannotLoad, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}
