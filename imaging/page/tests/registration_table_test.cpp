// Registration of synthetic scans against the kit's own transform, over
// resolution x rotation x scale x noise, and the cells cut out through the
// measured geometry.
//
// Each test is one resolution (200, 300, 400, 600 dpi) and one rotation (0,
// +1.5, -1.5 degrees, the three quarter turns): it renders its page once and
// scans it at every scale (0.97, 1, 1.03). Noise is sampled rather than
// multiplied in: noise and specks go to every other scan, alternating with
// the rotation, so that each rotation and each scale meets both a clean and
// a noisy page. The form is a small page (4.5 x 5.5 in) so that a 600-dpi
// scan stays cheap under the sanitizers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "formmodel/formsdoc.h"
#include "imaging/library/rasterimage.h"
#include "imaging/page/formimageprocessor.h"
#include "testsupport/pagekit.h"
#include "testsupport/guienv.h"
#include "platform/dib.h"
#include "platform/services/messagebox.h"
#include "testsupport/sampleform.h"

using namespace pagekit;

namespace {

constexpr double kPi = 3.14159265358979323846;

double AngleGap(double a, double b)
{
    double d = std::fmod(a - b, 2 * kPi);
    if (d > kPi)
        d -= 2 * kPi;
    if (d < -kPi)
        d += 2 * kPi;
    return std::fabs(d);
}

// Identification as the form's own: the scales over the form's mark span.
class SpanIdentification : public FormIdentification {
public:
    explicit SpanIdentification(const CFormsDoc& form) : m_form(form) {}
    BOOL IdentifyForm(CFormImageProcessor& p, const CRasterImage&) override
    {
        double sx = 0, sy = 0;
        if (!m_form.GetRegMarkSpan(&sx, &sy))
            return FALSE;
        p.SetScaleFromSpan(sx, sy);
        p.m_identified = TRUE;
        return TRUE;
    }

private:
    const CFormsDoc& m_form;
};

// The three mark centres registration found, each within tolerance pixels
// of where the kit drew it.
void ExpectMarksNear(const CFormImageProcessor& p, const ScanTransform& truth, double tolerance,
                     const std::string& what)
{
    EXPECT_NEAR(p.m_tlX, truth.topLeft.x, tolerance) << what;
    EXPECT_NEAR(p.m_tlY, truth.topLeft.y, tolerance) << what;
    EXPECT_NEAR(p.m_trX, truth.topRight.x, tolerance) << what;
    EXPECT_NEAR(p.m_trY, truth.topRight.y, tolerance) << what;
    EXPECT_NEAR(p.m_blX, truth.bottomLeft.x, tolerance) << what;
    EXPECT_NEAR(p.m_blY, truth.bottomLeft.y, tolerance) << what;
}

// Share of a's ink that b has too.
double Covered(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    long inA = 0, both = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        inA += a[i];
        both += a[i] && b[i];
    }
    return inA ? static_cast<double>(both) / inA : 0;
}

// The ink of an 8-bit region, rows from the top, 1 for ink.
std::vector<BYTE> InkOf(HGLOBAL region, int& w, int& h)
{
    GlobalLockGuard<BITMAPINFOHEADER> head(region);
    w = head->biWidth;
    h = head->biHeight;
    std::vector<BYTE> ink(static_cast<std::size_t>(w) * h);
    const BYTE* bits = DibBits(head.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ink[static_cast<std::size_t>(y) * w + x] = bits[DibRowBytes(w, 8) * (h - 1 - y) + x] == 0;
    return ink;
}

struct Rotation {
    int quarterTurns;
    double degrees;
    const char* name;
};
const Rotation kRotations[] = {{0, 0, "upright"},      {0, 1.5, "plus1_5deg"}, {0, -1.5, "minus1_5deg"},
                               {1, 0, "quarterTurn"}, {2, 0, "halfTurn"},     {3, 0, "threeQuarterTurns"}};

class RegistrationTable : public testing::TestWithParam<std::tuple<int, int>> {
protected:
    sampleform::Sandbox sandbox;
    MessageRecorder messages;
};

} // namespace

TEST_P(RegistrationTable, MarksSkewScaleAndCellsMatchTheKit)
{
    const int dpi = std::get<0>(GetParam());
    const int rotation = std::get<1>(GetParam());
    const Rotation& r = kRotations[rotation];
    sampleform::Form form;
    auto printed = SyntheticPage::Render(*form.doc, 1, dpi);
    ASSERT_TRUE(printed);
    for (int i = 0; i < form.Cells(); ++i)
        printed->WriteCharacter(*form.field, i, GlyphImage::Digit(i + 1));

    const double scales[] = {0.97, 1.0, 1.03};
    int n = rotation;
    for (double scale : scales) {
        ScanSettings s;
        s.quarterTurns = r.quarterTurns;
        s.angleDegrees = r.degrees;
        s.scale = scale;
        s.shiftX = (n % 3) * 5 - 5;
        s.shiftY = (n % 2) * 6 - 3;
        const bool noisy = n % 2 == 1;
        s.noise = noisy ? 0.002 : 0;
        s.specks = noisy ? 40 : 0;
        s.seed = static_cast<std::uint32_t>(dpi * 100 + rotation * 10 + n);
        s.whiteFirstPalette = n % 4 == 3;
        ++n;
        const std::string what = std::to_string(dpi) + " dpi, " + std::to_string(r.quarterTurns) + " quarter turns + "
                                 + std::to_string(r.degrees) + " deg, scale " + std::to_string(scale)
                                 + (noisy ? ", noisy" : ", clean");
        ScanTransform truth;
        auto scan = printed->Scan(s, &truth);
        ASSERT_TRUE(scan) << what;

        CFormImageProcessor p;
        SpanIdentification identify(*form.doc);
        p.SetIdentification(&identify);
        ASSERT_TRUE(p.FindRegistrationMarks(scan.get())) << what;
        EXPECT_EQ(p.m_dpi, dpi);
        ExpectMarksNear(p, truth, 2, what);
        EXPECT_LE(AngleGap(p.m_skewX, truth.skewX), 0.003) << what;
        EXPECT_LE(AngleGap(p.m_skewY, truth.skewY), 0.003) << what;
        EXPECT_NEAR(p.m_scaleX / truth.scale, 1, 0.005) << what;
        EXPECT_NEAR(p.m_scaleY / truth.scale, 1, 0.005) << what;

        for (int i = 0; i < form.Cells(); ++i) {
            const InchRect cell = TextBoxCellRect(*form.field, i);
            GlobalHandle region(p.ExtractRegion8(cell.left - form.markX, cell.top - form.markY,
                                                 cell.right - form.markX, cell.bottom - form.markY));
            ASSERT_TRUE(region) << what;
            int w = 0, h = 0;
            const std::vector<BYTE> cut = InkOf(region.get(), w, h);
            const std::vector<BYTE> written = ScaleGlyph(GlyphImage::Digit(i + 1), w, h, 0.15);
            EXPECT_GE(Covered(written, cut), 0.6) << what << ", cell " << i;
            EXPECT_GE(Covered(cut, written), 0.6) << what << ", cell " << i;
        }
    }
    EXPECT_TRUE(messages.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(ResolutionsAndRotations, RegistrationTable,
                         testing::Combine(testing::Values(200, 300, 400, 600), testing::Range(0, 6)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& testCase) {
                             return std::to_string(std::get<0>(testCase.param)) + "dpi_"
                                    + kRotations[std::get<1>(testCase.param)].name;
                         });

TEST(RegistrationFailures, TwoOrFourMarksFailWithTheTips)
{
    sampleform::Sandbox sandbox;
    MessageRecorder messages;
    WriteProfileInt("Scan Control Prefs", "ShowProcessWarnings", 1);
    for (int marks : {2, 4}) {
        sampleform::Form form;
        if (marks == 2)
            form.doc->DeleteItem(form.doc->FindItem("BottomLeft1"));
        else
            form.doc->AddRegMark({.name = "Extra", .x = 3.0, .y = 4.0});
        auto printed = SyntheticPage::Render(*form.doc, 1, 200);
        ASSERT_TRUE(printed);
        ScanSettings s;
        s.angleDegrees = 1.0;
        auto scan = printed->Scan(s);
        CFormImageProcessor p;
        messages.Clear();
        EXPECT_FALSE(p.FindRegistrationMarks(scan.get()));
        EXPECT_FALSE(p.m_registered);
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(messages.Texts()[0], RegistrationTipsText(marks, 200));
    }
}

// Lightly and heavily printed marks, each centred on a pixel or between four
// pixels, on upright pages. Thinned by a pixel, the rings are one pixel wide
// at 200 dpi, one and a half at 250 and two at 300; heavy, a pixel wider
// than designed. Every one registers within a pixel of where it was drawn.
class MarkInkTable : public testing::TestWithParam<int> {
protected:
    sampleform::Sandbox sandbox;
    MessageRecorder messages;
};

TEST_P(MarkInkTable, RegistersWithinAPixel)
{
    const int dpi = GetParam();
    sampleform::Form form;
    auto printed = SyntheticPage::Render(*form.doc, 1, dpi);
    ASSERT_TRUE(printed);
    const struct {
        double phase;
        const char* name;
    } centres[] = {{0.5, "centre on a pixel"}, {0, "centre between pixels"}};
    const struct {
        double spread;
        const char* name;
    } inks[] = {{-0.5, "thinned"}, {0, "normal"}, {0.5, "heavy"}};
    for (const auto& centre : centres)
        for (const auto& ink : inks) {
            const std::string what = std::to_string(dpi) + " dpi, " + centre.name + ", " + ink.name;
            ScanSettings s;
            s.redrawMarks = true;
            s.markPhase = centre.phase;
            s.markSpread = ink.spread;
            ScanTransform truth;
            auto scan = printed->Scan(s, &truth);
            ASSERT_TRUE(scan) << what;
            CFormImageProcessor p;
            ASSERT_TRUE(p.FindRegistrationMarks(scan.get())) << what;
            ExpectMarksNear(p, truth, 1, what);
        }
    EXPECT_TRUE(messages.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Resolutions, MarkInkTable, testing::Values(200, 250, 300),
                         [](const testing::TestParamInfo<int>& testCase) {
                             return std::to_string(testCase.param) + "dpi";
                         });

// Shapes near a mark's size that are not marks, printed between the three
// corner marks: each must be refused, or the page would count four marks
// and more. Two rings without the centre dot are a mark with one wrong
// sample per line, and count.
TEST(RegistrationDecoys, ShapesThatAreNotMarksAreRefused)
{
    sampleform::Sandbox sandbox;
    MessageRecorder messages;
    sampleform::Form form;
    CFormsDoc& doc = *form.doc;
    const struct {
        const char* name;
        int pen; // 1/1000 in, drawn inside each circle
        double r1, r2, r3;
    } rings[] = {
        {"FilledDisc", 70, 0.07, 0.07, 0.07},
        {"SingleRing", 10, 0.07, 0.07, 0.07},
        {"ThickRing", 40, 0.07, 0.07, 0.07},
        {"DotAndOuterRing", 10, 0.01, 0.07, 0.07},
        {"HalfSizeMark", 5, 0.005, 0.02, 0.035},
        {"MarkHalfAgainAsLarge", 15, 0.015, 0.06, 0.105},
    };
    double x = 0.8;
    for (const auto& r : rings) {
        doc.AddRegMark(
            {.name = r.name, .penWidth = r.pen, .x = x, .y = 0.95, .radius1 = r.r1, .radius2 = r.r2, .radius3 = r.r3});
        x += 0.55;
    }
    doc.AddBox({.name = "SquareOutline",
                .x = 1.2,
                .y = 4.45,
                .width = 0.14,
                .height = 0.14,
                .penWidth = 10,
                .fill = FALSE,
                .fillColor = 0});
    doc.AddBox(
        {.name = "FilledSquare", .x = 1.6, .y = 4.45, .width = 0.14, .height = 0.14, .penWidth = 10, .fillColor = 0});
    LOGFONT bold = DefaultTextFont();
    bold.lfWeight = FW_BOLD;
    const char* text = "O@0o8%Qe\xA9\xAE";
    doc.AddText({.name = "TextSmall", .text = text, .x = 2.0, .y = 4.4, .pointSize = 10});
    doc.AddText({.name = "TextBold", .text = text, .x = 2.0, .y = 4.6, .pointSize = 16, .font = bold});
    doc.AddText({.name = "TextLarge", .text = text, .x = 1.2, .y = 4.85, .pointSize = 24, .font = bold});

    for (int dpi : {200, 250, 300}) {
        auto printed = SyntheticPage::Render(doc, 1, dpi);
        ASSERT_TRUE(printed);
        ScanTransform truth;
        auto scan = printed->Scan(ScanSettings{}, &truth);
        CFormImageProcessor p;
        ASSERT_TRUE(p.FindRegistrationMarks(scan.get())) << dpi << " dpi";
        ExpectMarksNear(p, truth, 1, std::to_string(dpi) + " dpi");
    }
    EXPECT_TRUE(messages.Messages().empty());
}

// Letter pages as the designer makes them (the three marks, the title and
// the form-ID boxes), printed as toner prints and scanned turned, scaled and
// shifted, with salt-and-pepper noise. Among the specks, letters of the title
// and specks beside a mark now and then fit the mark pattern at a pixel or
// two; each page must still register with its three marks where they were
// drawn.
TEST(RegistrationNoise, SpeckledLetterPagesRegisterTheirThreeMarks)
{
    sampleform::Sandbox sandbox;
    MessageRecorder messages;
    WriteProfileInt("Scan Control Prefs", "ShowProcessWarnings", 1);
    CFormsDoc form;
    form.m_regMarkColor = 0;
    form.CreateRegMarks();
    form.SetRegMarkColor(0);
    form.AddFormTitle("Survey", 1);
    form.AddFormIDNumberBoxes("0042");
    // A pixel is ink when it is darker than this: toner prints half-covered
    // edge pixels.
    constexpr int kPrintedInk = 192;

    const struct {
        int dpi;
        double angle, scale, shiftX, shiftY, noise;
        std::uint32_t seed;
        const char* what;
    } scans[] = {
        {200, -0.0351, 0.97891, -11.45, 3.49, 0.005, 1, "a title letter passes at one pixel"},
        {300, -0.4, 0.99, 17, -13, 0.005, 97, "a title letter passes at three pixels"},
        {400, 1.2, 1.009, -44.8, -14.5, 0.005, 67, "a title letter passes at one pixel"},
        {400, 2.3, 1.01, -1, 0, 0.01, 6, "a title letter passes at four pixels"},
        {300, 0.7, 0.98, -16, 6, 0.005, 45, "a speck beside a mark passes"},
        {300, 1.89, 0.976, 16, 13.7, 0.005, 43, "a mark's hits start as two groups"},
    };
    std::map<int, std::unique_ptr<SyntheticPage>> printed;
    for (const auto& k : scans) {
        auto& page = printed[k.dpi];
        if (!page)
            page = SyntheticPage::Render(form, 1, k.dpi, kPrintedInk);
        ASSERT_TRUE(page);
        ScanSettings s;
        s.angleDegrees = k.angle;
        s.scale = k.scale;
        s.shiftX = k.shiftX;
        s.shiftY = k.shiftY;
        s.noise = k.noise;
        s.seed = k.seed;
        ScanTransform truth;
        auto scan = page->Scan(s, &truth);
        ASSERT_TRUE(scan);
        const std::string what = std::to_string(k.dpi) + " dpi, seed " + std::to_string(k.seed) + ": " + k.what;
        CFormImageProcessor p;
        messages.Clear();
        const bool registered = p.FindRegistrationMarks(scan.get());
        std::string count; // the tips' line with the count of marks
        if (!messages.Texts().empty()) {
            const std::string tips = messages.Texts()[0];
            const std::size_t at = tips.find("Expected 3");
            count = at == std::string::npos ? tips : tips.substr(at, tips.find('\n', at) - at);
        }
        EXPECT_TRUE(registered) << what << ": " << count;
        if (registered)
            ExpectMarksNear(p, truth, 2, what);
    }
}
