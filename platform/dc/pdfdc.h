// A PDF file as a device: CPdfDocument writes sheets of any size into one PDF
// file through cairo's PDF surface, and CPdfDC is the device context the form
// items draw on while a sheet is open. Texts are laid out by Pango in the
// faces and sizes the window and printer device picks for the same LOGFONT
// (platform/dc/fontmatch.h), and stay text in the file. No GUI and no display.
//
// Device units are 1/720 inch from the sheet's top-left corner. As with
// CWxDC, the caller says how many device units make 1000 logical units: 720
// for drawing in 1/1000 inch, 720 * 1000 / u for a form of u units per inch.
// Reading the device back (GetDeviceBits) is not possible on a PDF and fails.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dc/dc.h"

struct _cairo;
struct _cairo_surface;

class CPdfDocument {
public:
    static constexpr double kDevicePerInch = 720.0;

    // Opens the file for writing. Check IsOk. The sheets go to a temporary
    // file beside it, which takes the file's place only when Finish has
    // written the whole document; until then, and after any failure, a file
    // already at the path stays as it was (platform/safefile.h).
    explicit CPdfDocument(const std::filesystem::path& path);
    // A document that writes nowhere, for measuring texts and items before
    // the real sheets are drawn.
    static std::unique_ptr<CPdfDocument> ForMeasuring();
    // Finishes the file when Finish was not called.
    ~CPdfDocument();
    CPdfDocument(const CPdfDocument&) = delete;
    CPdfDocument& operator=(const CPdfDocument&) = delete;

    const std::filesystem::path& Path() const noexcept { return m_path; }
    // False once anything failed; Error says what.
    bool IsOk() const;
    std::string Error() const;

    // Starts a sheet of the given size in inches; ends the open one first.
    // A size outside 0.1 to 200 inches is refused (false).
    bool BeginSheet(double widthInches, double heightInches);
    // Ends the open sheet (nothing when none is open).
    void EndSheet();
    bool SheetOpen() const noexcept { return m_sheetOpen; }
    double SheetWidthInches() const noexcept { return m_widthInches; }
    double SheetHeightInches() const noexcept { return m_heightInches; }
    int SheetCount() const noexcept { return m_sheets; }

    // Ends the open sheet and writes the end of the file. True when the whole
    // file was written and has taken the path's place, or when no sheet was
    // drawn (nothing is written then, a file already at the path stays);
    // afterwards no further sheet can be begun.
    bool Finish();

    // The drawing context of the open sheet, in device units (internal to the
    // device-context layer).
    _cairo* Context() const noexcept { return m_cr; }

private:
    struct Output;
    CPdfDocument();
    void CheckCreated();
    // Notes that writing failed, unless a failure is noted already: the
    // error of the file when one came up, else cairo's reason.
    void NoteFailure(const std::string& cairoReason);

    std::filesystem::path m_path;
    std::unique_ptr<Output> m_output; // none when measuring
    _cairo_surface* m_surface = nullptr;
    _cairo* m_cr = nullptr;
    bool m_sheetOpen = false;
    bool m_finished = false;
    int m_sheets = 0;
    double m_widthInches = 0, m_heightInches = 0;
    std::string m_error;
};

class CPdfDC : public CDC {
public:
    // Draws on the open sheet of doc (which must outlive it); devicePerThousand
    // as said above (720 for 1/1000 inch).
    CPdfDC(CPdfDocument& doc, double devicePerThousand = CPdfDocument::kDevicePerInch);
    ~CPdfDC() override;

protected:
    void DoLine(POINT from, POINT to) override;
    void DoPolyline(const POINT* points, int count) override;
    void DoRectangle(const RECT& r) override;
    void DoEllipse(const RECT& r) override;
    void DoText(POINT at, std::string_view text) override;
    SIZE DoTextExtent(std::string_view text, int* ascent) override;
    bool DoDib(const RECT& dest, const BITMAPINFOHEADER* info, const void* bits, const RECT& source,
               bool stretch) override;
    RECT DoClipBox() const override;
    void DoSelectClip(const ClipState& clip) override;
    bool DoReadBits(POINT at, const BITMAPINFOHEADER* info, BYTE* bits) override;

private:
    struct Layout;
    double DevX(LONG x) const noexcept;
    double DevY(LONG y) const noexcept;
    double PenWidth() const noexcept;
    // Sets the pen on the context; false for the null pen.
    bool ApplyPen();
    // Fills the current path with the brush and strokes it with the pen.
    void FillAndStroke();
    // The current font's layout of one line of text.
    std::unique_ptr<Layout> MakeLayout(std::string_view text);

    CPdfDocument& m_doc;
    _cairo* m_cr;
};
