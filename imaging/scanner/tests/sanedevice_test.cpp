/*
 * Tests that drive scan::Session and scan::Device against SANE's test and pnm backends, plus the
 * pure helpers ProductName, RowsHoldTheirPixels and ParseOptionList, which need no SANE. A device
 * test opens a Session, opens a named source from it and sets options with SetFromText, SetNumber
 * or ParseOptionList pairs. It then calls ScanPage, and EndTransfers where a batch must close, and
 * checks the returned status or reads the packed DIB back pixel by pixel through DibBlack. Each
 * Device is destroyed before the Session it came from, because a Device must not outlive its
 * Session.
 */
#include "imaging/scanner/sanedevice.h"

#include <gtest/gtest.h>

#include <limits>

#include "testsupport/saneconfig.h"
#include "platform/dib.h"

namespace {

class SaneDeviceTest : public testing::Test {
protected:
    // Built before the test body runs, so it is in place before any Session the test opens; the
    // pnm tests write their page files into its Folder().
    SaneConfig m_config;
};

// Whether the DIB pixel at (x, y from the top) is black.
bool DibBlack(HGLOBAL dib, int x, int y)
{
    // The palette follows the header directly (h.get() + 1). Rows are stored bottom-up, so the top
    // row y = 0 of a 23-row page is stored row 22.
    GlobalLockGuard<BITMAPINFOHEADER> h(dib);
    const auto* pal = reinterpret_cast<const RGBQUAD*>(h.get() + 1);
    const std::size_t row = static_cast<std::size_t>(h->biHeight - 1 - y) * DibRowBytes(h->biWidth, h->biBitCount);
    const BYTE* bits = DibBits(h.get()) + row;
    switch (h->biBitCount) {
    case 1:
        // Bits are most significant first: for x = 10 the pixel is in byte 1 at shift 7 - 2 = 5.
        // The bit indexes the two-entry palette.
        return pal[(bits[x / 8] >> (7 - x % 8)) & 1].rgbRed < 128;
    case 8:
        return pal[bits[x]].rgbRed < 128;
    default:
        // A 24-bit pixel is stored as blue, green, red, so offset 2 is its red byte.
        return bits[3 * x + 2] < 128;
    }
}

TEST_F(SaneDeviceTest, ListsOnlyTheConfiguredBackendsAndRefusesAnUnknownSource)
{
    scan::Session session;
    ASSERT_TRUE(session.IsOpen());
    std::vector<std::string> names;
    for (const auto& s : session.Sources())
        names.push_back(s.name);
    // Both backends' first devices must appear, and nothing from any other backend.
    EXPECT_NE(std::find(names.begin(), names.end(), "test:0"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "pnm:0"), names.end());
    for (const auto& n : names)
        EXPECT_TRUE(n.starts_with("test:") || n.starts_with("pnm:")) << n;
    // An unknown device yields null, and the reason is in the Session's Error().
    EXPECT_EQ(session.Open("nosuch:0"), nullptr);
    EXPECT_FALSE(session.Error().empty());
}

TEST(SaneSource, ItsProductIsItsVendorAndModelElseItsDeviceName)
{
    // Blanks around the vendor and model are trimmed before they are joined with one space. A
    // vendor of only blanks counts as none, so "odd:2" falls back to its device name.
    const struct {
        scan::SourceInfo source;
        const char* product;
    } cases[] = {
        {{"genesys:libusb:001:004", "Canon", "LiDE 220", "flatbed scanner"}, "Canon LiDE 220"},
        {{"net:host:epson2:libusb:002:003", " Epson ", "GT-S50 ", ""}, "Epson GT-S50"},
        {{"odd:0", "", "Model Only", ""}, "Model Only"},
        {{"odd:1", "Vendor Only", "", ""}, "Vendor Only"},
        {{"odd:2", " ", "", ""}, "odd:2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scan::ProductName(c.source), c.product) << c.source.name;
}

TEST_F(SaneDeviceTest, PagesOfEveryDepthArriveAsDibsWithTheReportedResolution)
{
    const int w = 37, h = 23;
    const auto black = Pattern(w, h);
    // The grey and colour files use 10 for dark pixels and 240 for light ones, so DibBlack's
    // threshold of 128 separates them unambiguously.
    std::string pgm = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (const bool b : black) {
        pgm += static_cast<char>(b ? 10 : 240);
        // Three equal samples per pixel make a grey RGB pixel, which the 24-bit DIB must keep.
        ppm += std::string(3, static_cast<char>(b ? 10 : 240));
    }
    struct Case {
        const char* file;
        std::string bytes;
        int bits;
    } cases[] = {{"page.pbm", PbmBytes(w, h, black), 1}, {"page.pgm", pgm, 8}, {"page.ppm", ppm, 24}};

    scan::Session session;
    auto device = session.Open("pnm:0");
    ASSERT_NE(device, nullptr) << session.Error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(m_config.Folder() / c.file, c.bytes);
        // The file is written first and then named, so each case scans its own page.
        ASSERT_TRUE(device->SetFromText("filename", (m_config.Folder() / c.file).string())) << device->Error();
        ASSERT_TRUE(device->SetNumber("resolution", 300)) << device->Error();
        scan::PageResult page = device->ScanPage();
        // Closing the transfer after each page leaves the source idle before the next case changes
        // its filename.
        device->EndTransfers();
        ASSERT_EQ(page.status, scan::TransferStatus::Done) << page.error;
        // The caller owns a Done page's DIB; the handle takes it so it is freed when the case
        // ends.
        GlobalHandle dib(page.dib);
        EXPECT_EQ(page.dpiX, 300);
        {
            GlobalLockGuard<BITMAPINFOHEADER> hdr(dib.get());
            EXPECT_EQ(hdr->biBitCount, c.bits);
            EXPECT_EQ(hdr->biWidth, w);
            EXPECT_EQ(hdr->biHeight, h);
            // 300 dpi times 39.4 gives 11820 pixels per metre.
            EXPECT_EQ(hdr->biXPelsPerMeter, 11820); // (long)(300 x 39.4)
            EXPECT_TRUE(DibIsWellFormed(hdr.get(), GlobalSize(dib.get())));
        }
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += DibBlack(dib.get(), x, y) != black[static_cast<std::size_t>(y * w + x)];
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SaneDeviceTest, TransferEndsTellWhyTheyEnded)
{
    scan::Session session;
    {
        auto pnm = session.Open("pnm:0");
        ASSERT_NE(pnm, nullptr);
        ASSERT_TRUE(pnm->SetText("filename", (m_config.Folder() / "missing.pbm").string()));
        const scan::PageResult page = pnm->ScanPage();
        EXPECT_EQ(page.status, scan::TransferStatus::Failed);
        EXPECT_EQ(page.dib, nullptr);
    }
    auto test = session.Open("test:0");
    ASSERT_NE(test, nullptr);
    // The test backend returns the chosen status from its reads, so this forces a cancelled
    // transfer.
    ASSERT_TRUE(test->SetFromText("read-return-value", "SANE_STATUS_CANCELLED")) << test->Error();
    const scan::PageResult cancelled = test->ScanPage();
    EXPECT_EQ(cancelled.status, scan::TransferStatus::Cancelled);
    EXPECT_EQ(cancelled.dib, nullptr);
}

TEST_F(SaneDeviceTest, AFeederGivesPagesUntilItIsEmpty)
{
    scan::Session session;
    auto test = session.Open("test:0");
    ASSERT_NE(test, nullptr);
    // The area of 20 by 20 at resolution 20 keeps every sheet tiny. Depth 1 makes each page a
    // 1-bit DIB.
    for (const auto& [name, value] : scan::ParseOptionList("source=Automatic Document Feeder; resolution=20; "
                                                           "depth=1; br-x=20; br-y=20; read-delay=yes"))
        ASSERT_TRUE(test->SetFromText(name, value)) << test->Error();
    int pages = 0;
    for (;;) {
        scan::PageResult page = test->ScanPage();
        // The first result that is not Done must be NoPages, which is how an empty feeder shows.
        if (page.status != scan::TransferStatus::Done) {
            EXPECT_EQ(page.status, scan::TransferStatus::NoPages);
            break;
        }
        GlobalHandle dib(page.dib);
        GlobalLockGuard<BITMAPINFOHEADER> hdr(dib.get());
        EXPECT_EQ(hdr->biBitCount, 1);
        // This cap stops the loop if the feeder never reports empty.
        ASSERT_LT(++pages, 50);
    }
    EXPECT_EQ(pages, 10); // the test backend's feeder holds ten sheets
}

TEST_F(SaneDeviceTest, OptionTextsAreCheckedBeforeTheyReachTheSource)
{
    scan::Session session;
    auto test = session.Open("test:0");
    ASSERT_NE(test, nullptr);
    // The setter refuses an unknown option, a boolean that is not yes or no, a number with
    // trailing text, and an overlong text.
    EXPECT_FALSE(test->SetFromText("nosuchoption", "1"));
    EXPECT_FALSE(test->SetFromText("hand-scanner", "maybe"));
    EXPECT_FALSE(test->SetFromText("resolution", "300dpi"));
    EXPECT_FALSE(test->SetFromText("mode", std::string(4096, 'x')));
    EXPECT_TRUE(test->SetFromText("hand-scanner", "no"));
    EXPECT_TRUE(test->SetFromText("resolution", "150"));
    // After the refused values, valid texts still go through, and the number reads back exactly.
    EXPECT_EQ(test->GetNumber("resolution"), 150.0);
}

TEST_F(SaneDeviceTest, ANumberBeyondTheOptionsRangeEndsAtTheNearestEndOfIt)
{
    scan::Session session;
    auto test = session.Open("test:0");
    ASSERT_NE(test, nullptr);
    struct Case {
        const char* option;
        const char* value;
        bool toMaximum;
    };
    // Each value lies past an end of its range, even by orders of magnitude, and must land on
    // range->max or range->min from Constraint.
    for (const Case& c : {Case{"resolution", "40000", true}, Case{"resolution", "1e10", true},
                          Case{"br-y", "99999", true}, Case{"br-x", "40000", true}, Case{"tl-x", "-1e12", false}}) {
        const auto range = test->Constraint(c.option);
        ASSERT_TRUE(range && range->kind == scan::OptionConstraint::Kind::Range) << c.option;
        EXPECT_TRUE(test->SetFromText(c.option, c.value)) << c.option << " = " << c.value << ": " << test->Error();
        EXPECT_EQ(test->GetNumber(c.option), c.toMaximum ? range->max : range->min) << c.option << " = " << c.value;
    }
    ASSERT_TRUE(test->SetFromText("resolution", "150"));
    // Values that are not finite are refused. The final check proves they left 150 unchanged.
    for (const char* notANumber : {"nan", "inf", "-inf"})
        EXPECT_FALSE(test->SetFromText("resolution", notANumber)) << notANumber;
    EXPECT_FALSE(test->SetNumber("resolution", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(test->GetNumber("resolution"), 150.0);
}

TEST_F(SaneDeviceTest, TheOptionsListShowsEachActiveOptionWithItsValueAsTheSettersTakeIt)
{
    scan::Session session;
    auto test = session.Open("test:0");
    ASSERT_NE(test, nullptr);
    ASSERT_TRUE(test->SetFromText("resolution", "150"));
    ASSERT_TRUE(test->SetFromText("hand-scanner", "no"));
    const std::vector<scan::OptionInfo> options = test->Options();
    auto find = [&](const std::string& name) -> const scan::OptionInfo* {
        for (const auto& o : options)
            if (o.name == name)
                return &o;
        return nullptr;
    };
    const scan::OptionInfo* mode = find("mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->type, scan::OptionInfo::Type::Text);
    EXPECT_EQ(mode->constraint.kind, scan::OptionConstraint::Kind::Texts);
    EXPECT_EQ(test->GetText("mode"), mode->value);
    const scan::OptionInfo* resolution = find("resolution");
    ASSERT_NE(resolution, nullptr);
    EXPECT_EQ(resolution->value, "150");
    EXPECT_EQ(resolution->unit, "dpi");
    const scan::OptionInfo* hand = find("hand-scanner");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->type, scan::OptionInfo::Type::Bool);
    EXPECT_EQ(hand->value, "no");
    for (const auto& o : options) {
        EXPECT_FALSE(o.title.empty()) << o.name;
        // Every value Options reports must be accepted again by SetFromText; buttons are left out
        // because setting one presses it.
        if (o.settable && o.type != scan::OptionInfo::Type::Button) { // each value goes back as it came
            EXPECT_TRUE(test->SetFromText(o.name, o.value)) << o.name << " = " << o.value << ": " << test->Error();
        }
    }
}

TEST(ScannerPageFormat, RowsMustHoldThePixelsTheSourceClaims)
{
    struct Case { long long pixels, bytes; int depth, samples; bool fits; };
    // Bytes needed per row are the pixels times the depth times the samples, divided by 8 and
    // rounded up. For example, 2550 pixels at 1 bit give 318.75, so 319 bytes fit and 318 do not;
    // 100 pixels at 16 bits need 200.
    const Case cases[] = {
        {2550, 319, 1, 1, true},  {2550, 318, 1, 1, false}, // 1 bit: 318.75 bytes round up
        {2550, 2550, 8, 1, true}, {2550, 2549, 8, 1, false},
        {2550, 7650, 8, 3, true}, {2550, 2550, 8, 3, false}, // RGB needs three bytes a pixel
        {100, 200, 16, 1, true},  {100, 199, 16, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scan::RowsHoldTheirPixels(c.pixels, c.bytes, c.depth, c.samples), c.fits)
            << c.pixels << " pixels of " << c.depth << "x" << c.samples << " bits in " << c.bytes << " bytes";
}

TEST(ScannerOptionList, SplitsPairsAndDropsBlanksAndEmptyItems)
{
    using P = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(scan::ParseOptionList(""), P{});
    EXPECT_EQ(scan::ParseOptionList("filename=/tmp/a b.pbm"), (P{{"filename", "/tmp/a b.pbm"}}));
    // Blanks around names and values are dropped, but those inside a value are kept ("/tmp/a
    // b.pbm"). ";;" and the item after the last ';' are empty and skipped, "c" gets an empty
    // value, and " =x", having no name, is dropped.
    EXPECT_EQ(scan::ParseOptionList(" a = 1 ;; b=two;c; =x;"), (P{{"a", "1"}, {"b", "two"}, {"c", ""}}));
}

} // namespace
