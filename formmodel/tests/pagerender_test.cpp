// A page holding every item class, rendered as printed at 300 DPI, checked
// pixel by pixel. The page is also written as rendered-page.png beside the
// test program for a person to look at.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "formmodel/checkbox.h"
#include "formmodel/items.h"
#include "formmodel/pagerender.h"
#include "formmodel/textbox.h"
#include "testsupport/guienv.h"
#include "platform/dc/valuefont.h"
#include "platform/dc/wxdc.h"
#include "platform/dib.h"

namespace {

// Colours compare as whole values through the defaulted ==, so EXPECT_EQ can check a pixel against
// an expected colour in one step; the operator<< below makes a failing check print it as (r,g,b).
struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << '(' << c.r << ',' << c.g << ',' << c.b << ')'; }

// Turns a COLORREF constant such as kDefaultDropoutColor into an Rgb, so it can be compared with
// pixels read through DibView.
Rgb rgbOf(COLORREF c) { return Rgb{GetRValue(c), GetGValue(c), GetBValue(c)}; }

// Reads pixels of a locked 24-bit or 1-bit packed DIB by top-down row.
class DibView {
public:
    // m_lock is declared before m_h, so it is built first and m_h points into memory that stays
    // locked for the view's whole life.
    explicit DibView(HGLOBAL dib) : m_lock(dib), m_h(m_lock.get()) {}
    LONG Width() const { return m_h->biWidth; }
    // The height is taken as stored; At treats the rows as bottom-up, so this is expected to be
    // positive.
    LONG Height() const { return m_h->biHeight; }
    Rgb At(int x, int y) const
    {
        // DIB rows are stored bottom-up with a padded stride, so top-down row y is stored row
        // biHeight-1-y; on a 3300-row page, y = 0 reads stored row 3299.
        const BYTE* row = DibBits(m_h) + DibRowBytes(m_h->biWidth, m_h->biBitCount) * static_cast<std::size_t>(m_h->biHeight - 1 - y);
        if (m_h->biBitCount == 1) {
            // 1-bit rows pack eight pixels per byte, leftmost in the high bit: x = 10 reads byte
            // 1, bit 7-2 = 5. A set bit is reported as white and a clear bit as black.
            const int v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            return Rgb{v, v, v};
        }
        // 24-bit pixels are stored blue, green, red, hence the reversed offsets.
        return Rgb{row[x * 3 + 2], row[x * 3 + 1], row[x * 3]};
    }
    bool Ink(int x, int y) const
    {
        const Rgb c = At(x, y);
        // A pixel counts as ink when its channel sum is below 384, that is, an average below 128;
        // white paper (765) never counts.
        return c.r + c.g + c.b < 3 * 128;
    }

private:
    GlobalLockGuard<BITMAPINFOHEADER> m_lock;
    const BITMAPINFOHEADER* m_h;
};

// Builds an 8 by 8, 24-bit picture of alternating squares; a pixel is dark where x + y is even, so
// the corner (0,0) is dark.
GlobalHandle checkerPicture()
{
    BITMAPINFOHEADER h;
    h.biWidth = 8;
    h.biHeight = 8;
    h.biBitCount = 24;
    // GHND zero-fills the block, which holds the header followed by eight rows of DibRowBytes(8,
    // 24) bytes each.
    GlobalHandle dib(GlobalAlloc(GHND, sizeof h + DibRowBytes(8, 24) * 8));
    GlobalLockGuard<BITMAPINFOHEADER> p(dib.get());
    *p.get() = h;
    BYTE* bits = DibBits(p.get());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            BYTE* px = bits + DibRowBytes(8, 24) * y + x * 3;
            const bool dark = (x + y) % 2 == 0;
            // Bytes go in blue, green, red order, the same layout that DibView::At reads back.
            px[0] = dark ? 0x80 : 0xFF; // blue
            px[1] = dark ? 0x20 : 0xFF;
            px[2] = dark ? 0x20 : 0xFF;
        }
    // The handle owns the picture until the Logo item takes it with release().
    return dib;
}

// Builds an upper-case boxed field from the NewField defaults; type is stored as the raw
// m_fieldFormat number.
TextBoxAttributes field(const char* name, int type, int cells, double x, double y, const char* title)
{
    TextBoxAttributes a = TextBoxAttributes::NewField();
    a.m_fieldName = name;
    a.m_fieldFormat = type;
    a.m_boxCount = cells;
    a.m_charMask = CM_UPPER_BOXED;
    a.m_x = x;
    a.m_y = y;
    a.m_title = title;
    return a;
}

// One form of every item class on a default page.
struct Form {
    // Owns every item; List hands out raw pointers that stay valid only while this Form lives.
    std::vector<std::unique_ptr<CFormItem>> items;

    Form()
    {
        // Mark centres in inches; at 300 DPI they fall on pixels 112.5 and 2437.5 across and 112.5
        // and 3112.5 down, the centres RegistrationRingsAtTheirRadii scans from.
        for (auto [name, x, y] : {std::tuple{"TopLeft1", 0.375, 0.375}, {"TopRight1", 8.125, 0.375}, {"BottomLeft1", 0.375, 10.375}})
            items.push_back(std::make_unique<CRegMark>(RegMarkAttributes{.name = name, .x = x, .y = y}));
        items.push_back(std::make_unique<CText>(TextAttributes{
            .name = "FormTitle1", .text = "Form Title", .x = 4.25, .y = 0.5, .alignment = 0x1E, .pointSize = 16}));
        // A rule at 1.0 in, which is pixel row 300 at 300 DPI, the row sampled by the cell-colour
        // test.
        items.push_back(std::make_unique<CLine>(
            LineAttributes{.name = "Rule", .x1 = 0.5, .y1 = 1.0, .x2 = 8.0, .y2 = 1.0, .penWidth = 20}));

        // The six letters of "ORDAVO" fill cells 0 to 5 of the twelve; ValuesInkTheirCells expects
        // ink in cells 0 and 3 and none in cell 7.
        auto name = std::make_unique<CTextBox>(field("Name", 0, 12, 0.5, 2.0, "Name"), 1);
        name->m_showValue = TRUE;
        name->m_textValue = "ORDAVO";
        items.push_back(std::move(name));
        // Born is given only a suggested value and no shown value.
        TextBoxAttributes d = field("Born", 2, 8, 0.5, 3.0, "Date of birth");
        d.m_suggestedValue = "MM-DD-YY";
        items.push_back(std::make_unique<CTextBox>(d, 1));
        auto amount = std::make_unique<CTextBox>(field("Amount", 13, 4, 4.5, 3.0, "Amount"), 1);
        amount->m_showValue = TRUE;
        amount->m_textValue = "x";
        amount->m_numberValue = 12.5;
        amount->m_confidence1 = 1;
        items.push_back(std::move(amount));
        TextBoxAttributes ph = field("Phone", 9, 10, 0.5, 4.2, "Phone (underlined cells)");
        ph.m_boxShape = 4;
        auto phone = std::make_unique<CTextBox>(ph, 1);
        phone->m_showValue = TRUE;
        phone->m_textValue = "555-123-4567";
        phone->m_confidence2 = 2;
        items.push_back(std::move(phone));
        TextBoxAttributes em = field("Mail", 17, 4, 4.0, 4.2, "E-mail");
        em.m_boxCount2 = 5;
        auto mail = std::make_unique<CTextBox>(em, 1);
        mail->m_showValue = TRUE;
        mail->m_textValue = "ann@mail.com";
        items.push_back(std::move(mail));
        TextBoxAttributes vd = field("Since", 2, 8, 7.8, 3.2, "Since");
        vd.m_vertical = TRUE;
        vd.m_suggestedValue = "MM-DD-YY";
        vd.m_boxShape = 1;
        items.push_back(std::make_unique<CTextBox>(vd, 1));

        CheckBoxAttributes c;
        // Both fonts start from the default; the label font's negative lfHeight asks for a
        // character height of 10 logical units.
        c.m_titleFont = c.m_labelFont = DefaultTextFont();
        c.m_labelFont.lfHeight = -10;
        c.m_title = "Answer";
        c.m_labels = "Yes;No;Maybe";
        c.m_labelPosition = LABEL_RIGHT;
        c.m_fieldName = "Answer";
        c.m_x = 0.5;
        c.m_y = 5.0;
        // Boxes are 0.2 in square at x = 0.5, so the first box's centre is 0.6 in; the second
        // box's centre, read at 1.6 in, is 0.5 + 0.2 + 0.8 + 0.1.
        c.m_boxWidth = c.m_boxHeight = 0.2;
        c.m_spacing = 0.8;
        c.m_lineWidth = 20;
        c.m_boxesPerLine = 3;
        c.m_lineSpacing = 0.2;
        auto check = std::make_unique<CCheckBox>(c, 1);
        check->m_showValue = TRUE;
        // Only "Yes" is selected, so only the first box is expected to come out filled.
        check->m_selectedValues = {"Yes"};
        items.push_back(std::move(check));

        // release() hands the checker picture's handle to the CDib item.
        items.push_back(
            std::make_unique<CDib>(BitmapAttributes{.name = "Logo", .x = 6.0, .y = 1.5, .width = 1.5, .height = 1.0},
                                   checkerPicture().release()));
        items.push_back(std::make_unique<CImageBox>(CaptureAttributes{.name = "Photo",
                                                                      .x = 0.5,
                                                                      .y = 7.0,
                                                                      .width = 3.0,
                                                                      .height = 1.2,
                                                                      .penWidth = 10,
                                                                      .penStyle = PS_SOLID,
                                                                      .title = "Photo",
                                                                      .borderWidth = 10}));
        items.push_back(std::make_unique<CBarCodeBox>(CaptureAttributes{.name = "Code",
                                                                        .x = 4.5,
                                                                        .y = 7.0,
                                                                        .width = 3.0,
                                                                        .height = 1.0,
                                                                        .penWidth = 10,
                                                                        .penStyle = PS_SOLID,
                                                                        .title = "Barcode"}));
        // Frame spans 0.5 to 2.5 in across and 9.0 to 9.5 in down; its centre (1.5, 9.25) is where
        // the grey fill is checked.
        items.push_back(std::make_unique<CBox>(BoxAttributes{.name = "Frame",
                                                             .x = 0.5,
                                                             .y = 9.0,
                                                             .width = 2.0,
                                                             .height = 0.5,
                                                             .penWidth = 20,
                                                             .fillColor = RGB(220, 220, 220)}));
        // A 40-unit pen; the selection test expects its band to cover 5.5 to 5.54 in when drawn
        // selected.
        auto chosen = std::make_unique<CBox>(
            BoxAttributes{.name = "Chosen", .x = 5.5, .y = 9.0, .width = 1.0, .height = 0.5, .penWidth = 40});
        chosen->m_selected = TRUE;
        items.push_back(std::move(chosen));
    }

    std::vector<CFormItem*> List() const
    {
        std::vector<CFormItem*> out;
        for (const auto& i : items)
            out.push_back(i.get());
        return out;
    }
};

// Copies through DibView so rows arrive top-down as wxImage wants. The image is created without
// clearing, which is harmless because every pixel is then set.
void savePng(HGLOBAL dib, const std::string& file)
{
    DibView v(dib);
    wxImage image(v.Width(), v.Height(), false);
    for (int y = 0; y < v.Height(); ++y)
        for (int x = 0; x < v.Width(); ++x) {
            const Rgb c = v.At(x, y);
            image.SetRGB(x, y, static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g), static_cast<unsigned char>(c.b));
        }
    // The PNG handler is registered only once per process, however many times this runs.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // Every test process renders the page; each writes its own file and moves
    // it into place, so a reader never sees half a picture.
    const std::string part = file + "." + std::to_string(::getpid());
    // The rename happens only after a successful save, so a failed save never replaces an existing
    // picture.
    if (image.SaveFile(wxString::FromUTF8(part), wxBITMAP_TYPE_PNG))
        std::filesystem::rename(part, file);
}

// The page is rendered once per suite; every test in it reads the shared form, page and mono
// pointers.
class RenderedPage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The value font is installed from the source tree before anything is drawn.
        InstallValueFont(std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "fonts" / kValueFontFileName);
        form = new Form;
        FormDrawContext ctx;
        // Page 1 at 300 DPI with default geometry; PageSizeAndResolution expects this to give 2550
        // by 3300 pixels.
        page = new GlobalHandle(RenderPage(form->List(), PageGeometry{}, ctx, 1, 300));
        // If rendering fails, page holds an empty handle and mono stays null; the tests'
        // ASSERT_TRUE(*page && *mono) short-circuits, so mono is never dereferenced in that case.
        if (*page) {
            savePng(page->get(), "rendered-page.png");
            // The thresholded copy is read through DibView's 1-bit path.
            mono = new GlobalHandle(ThresholdDib(page->get()));
        }
    }
    static void TearDownTestSuite()
    {
        delete mono;
        delete page;
        delete form;
        // Resetting to null lets a repeated run of the suite start from a clean state.
        mono = page = nullptr;
        form = nullptr;
    }
    static Form* form;
    static GlobalHandle* page;
    static GlobalHandle* mono;
};
Form* RenderedPage::form = nullptr;
GlobalHandle* RenderedPage::page = nullptr;
GlobalHandle* RenderedPage::mono = nullptr;

TEST_F(RenderedPage, PageSizeAndResolution)
{
    ASSERT_TRUE(*page);
    GlobalLockGuard<BITMAPINFOHEADER> h(page->get());
    // 8.5 in × 300 = 2550 and 11 in × 300 = 3300; 300 dots per inch ÷ 0.0254 m per inch ≈ 11811
    // pixels per metre.
    EXPECT_EQ(h->biWidth, 2550);
    EXPECT_EQ(h->biHeight, 3300);
    EXPECT_EQ(h->biBitCount, 24);
    EXPECT_EQ(h->biXPelsPerMeter, 11811);
    // The header is checked against the size of the block actually allocated.
    EXPECT_TRUE(DibIsWellFormed(h.get(), GlobalSize(page->get())));
}

TEST_F(RenderedPage, RegistrationRingsAtTheirRadii)
{
    ASSERT_TRUE(*page);
    DibView v(page->get());
    // Each mark: inner dot to 0.01 in, rings 0.03-0.04 and 0.06-0.07 in,
    // that is ink from 0 to 3, 9 to 12 and 18 to 21 pixels from the centre.
    for (auto [cx, cy] : {std::pair{112.5, 112.5}, {2437.5, 112.5}, {112.5, 3112.5}}) {
        for (int dir : {+1, -1}) {
            std::vector<std::pair<int, int>> runs; // [start, end) in pixels from the centre
            const int y = static_cast<int>(cy);
            for (int d = 0; d < 30; ++d) {
                // Going right starts at the pixel just right of the centre line (113 for 112.5),
                // going left at the one just left of it (112), so d counts whole pixels outward on
                // each side.
                const int x = dir > 0 ? static_cast<int>(cx + 0.5) + d : static_cast<int>(cx - 0.5) - d;
                if (v.Ink(x, y)) {
                    // An ink pixel starts a new run unless it directly continues the previous run.
                    if (runs.empty() || runs.back().second != d)
                        runs.push_back({d, d + 1});
                    else
                        runs.back().second = d + 1;
                }
            }
            ASSERT_EQ(runs.size(), 3u) << cx << "," << cy << " dir " << dir;
            // At 300 DPI, 0.01 in is 3 pixels, 0.03 to 0.04 in is 9 to 12, and 0.06 to 0.07 in is
            // 18 to 21; each edge may be off by one pixel.
            const int expected[3][2] = {{0, 3}, {9, 12}, {18, 21}};
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(runs[i].first, expected[i][0], 1) << cx << " ring " << i;
                EXPECT_NEAR(runs[i].second, expected[i][1], 1) << cx << " ring " << i;
            }
        }
    }
}

TEST_F(RenderedPage, CellsPrintInTheDropoutColourAndVanishWhenThresholded)
{
    ASSERT_TRUE(*page && *mono);
    DibView v(page->get()), m(mono->get());
    // Left edge of the Name field's first cell: the 40-unit pen centred 30
    // units inside the cell, x = 0.51 to 0.55 in; half-way down the cell.
    const int x = static_cast<int>(0.53 * 300), y = static_cast<int>(2.1375 * 300);
    EXPECT_EQ(v.At(x, y), rgbOf(kDefaultDropoutColor));
    EXPECT_FALSE(m.Ink(x, y));
    // The rule line stays black in both.
    const int ry = 300;
    // x = 600 is 2 in across, inside the rule's 0.5 to 8.0 in span.
    EXPECT_TRUE(v.Ink(600, ry));
    EXPECT_TRUE(m.Ink(600, ry));
}

TEST_F(RenderedPage, ValuesInkTheirCells)
{
    ASSERT_TRUE(*page && *mono);
    DibView m(mono->get());
    // "O" in the first cell of Name, "D" in its fourth: ink near each cell's centre row.
    auto inkIn = [&](double leftIn, double topIn) {
        int count = 0;
        for (int y = static_cast<int>(topIn * 300) + 15; y < static_cast<int>((topIn + 0.275) * 300) - 15; ++y)
            for (int x = static_cast<int>(leftIn * 300) + 15; x < static_cast<int>((leftIn + 0.225) * 300) - 15; ++x)
                count += m.Ink(x, y);
        return count;
    };
    EXPECT_GT(inkIn(0.5, 2.0), 50);
    // The cell pitch is 0.245 in, so cell 3 starts at 1.235 in.
    EXPECT_GT(inkIn(0.5 + 3 * 0.245, 2.0), 50);
    EXPECT_EQ(inkIn(0.5 + 7 * 0.245, 2.0), 0); // past the value: empty
}

TEST_F(RenderedPage, SelectedItemsDrawInTheSelectionColour)
{
    ASSERT_TRUE(*page);
    DibView v(page->get());
    // The selected box's inside-frame pen covers 5.5 to 5.54 in.
    EXPECT_EQ(v.At(static_cast<int>(5.52 * 300), static_cast<int>(9.25 * 300)), rgbOf(kSelectedColor));
    // The unselected filled box keeps its fill.
    EXPECT_EQ(v.At(static_cast<int>(1.5 * 300), static_cast<int>(9.25 * 300)), (Rgb{220, 220, 220}));
}

TEST_F(RenderedPage, MarkedCheckBoxIsFilled)
{
    ASSERT_TRUE(*page);
    DibView v(page->get());
    // Centre of the first box ("Yes", marked at confidence 3: black) and of the second (white).
    EXPECT_EQ(v.At(static_cast<int>(0.6 * 300), static_cast<int>(5.1 * 300)), (Rgb{0, 0, 0}));
    EXPECT_EQ(v.At(static_cast<int>(1.6 * 300), static_cast<int>(5.1 * 300)), (Rgb{255, 255, 255}));
}

// Draws a single field onto a 24-bit wx bitmap at 300 DPI and checks the same cell-edge point as
// the printed page, expecting the screen cell colour instead.
TEST(ScreenDrawing, CellsAreCyanOnScreenWithTheDefaultDropout)
{
    InstallValueFont(std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "fonts" / kValueFontFileName);
    CTextBox box(field("Name", 0, 4, 0.5, 0.5, ""), 1);
    wxBitmap bmp(400, 300, 24);
    {
        wxMemoryDC mem(bmp);
        mem.SetBackground(*wxWHITE_BRUSH);
        mem.Clear();
        CWxDC dc(mem, 300, 300, false);
        FormDrawContext ctx;
        dc.SetAttachment(&ctx);
        box.Draw(&dc);
    }
    const wxImage im = bmp.ConvertToImage();
    // This is the same point as at 296, with the field moved up to 0.5 in, so 0.5 + 0.1375 gives
    // row 191.
    const int x = static_cast<int>(0.53 * 300), y = static_cast<int>(0.6375 * 300);
    EXPECT_EQ((Rgb{im.GetRed(x, y), im.GetGreen(x, y), im.GetBlue(x, y)}), rgbOf(kScreenCellColor));
}

TEST(PageRendering, LaterPagesAndRefusals)
{
    PageGeometry two;
    two.pageCount = 2;
    // y = 11.625 is 0.375 in down page 2, since page 2 starts 11.25 in down the form.
    CRegMark mark({.name = "TopLeft2", .x = 0.375, .y = 11.625});
    FormDrawContext ctx;
    const std::vector<CFormItem*> items{&mark};
    GlobalHandle page2 = RenderPage(items, two, ctx, 2, 100);
    ASSERT_TRUE(page2);
    {
        DibView v(page2.get());
        // At 100 DPI, 0.375 in is pixel 37.
        EXPECT_TRUE(v.Ink(37, 37)); // the dot at 0.375 in of page 2
    }
    GlobalHandle page1 = RenderPage(items, two, ctx, 1, 100);
    ASSERT_TRUE(page1);
    {
        DibView v(page1.get());
        // Page 1 is sampled at every fifth pixel and must show no ink, because the only item lies
        // on page 2.
        for (int y = 0; y < v.Height(); y += 5)
            for (int x = 0; x < v.Width(); x += 5)
                ASSERT_FALSE(v.Ink(x, y));
    }
    // A page past pageCount and a resolution of zero each yield an empty handle.
    EXPECT_FALSE(RenderPage(items, two, ctx, 3, 100));
    EXPECT_FALSE(RenderPage(items, two, ctx, 1, 0));
    // Sizes from a damaged form that no page or coordinate can hold.
    PageGeometry huge;
    huge.width = INT32_MAX;
    EXPECT_FALSE(RenderPage(items, huge, ctx, 1, 2400));
    huge = PageGeometry{1000000, 100000000, INT32_MAX - 100, 3}; // 1000 x 21474 pixels, page 3 far down
    EXPECT_FALSE(RenderPage(items, huge, ctx, 3, 10));
    EXPECT_FALSE(ThresholdDib(nullptr));
    GlobalHandle mono = ThresholdDib(page1.get());
    ASSERT_TRUE(mono);
    // The 1-bit output of ThresholdDib is refused when it is fed back in.
    EXPECT_FALSE(ThresholdDib(mono.get())); // only 24-bit pictures
}

} // namespace
