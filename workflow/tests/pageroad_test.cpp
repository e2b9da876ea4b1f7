// The road of a page through the library: preparing, identifying, handing
// over and processing, on pages of the page kit.
#include <algorithm>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "common/settings.h"
#include "platform/dc/valuefont.h"
#include "processing/formidentification.h"
#include "roadfixture.h"
#include "workflow/pageroad.h"

using roadtest::Filling;
using roadtest::RoadTest;

namespace {

// The form-ID digits are printed in the value font, as the program prints them.
class ValueFont : public ::testing::Environment {
public:
    void SetUp() override
    {
        InstallValueFont(std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "fonts" / kValueFontFileName);
    }
};
const ::testing::Environment* const kValueFont = ::testing::AddGlobalTestEnvironment(new ValueFont);

// A host that fills one given form.
class OneForm : public workflow::FormHost {
public:
    explicit OneForm(workflow::OpenForm& form) : m_form(form) {}
    workflow::OpenForm* FormFor(CFormImageProcessor&) override { return &m_form; }

private:
    workflow::OpenForm& m_form;
};

struct RefuseResolution : workflow::ResolutionQuestion {
    std::optional<int> AskResolution(int) override { return std::nullopt; }
};

} // namespace

TEST_F(RoadTest, APageLeavesNoValueOfThePageBeforeIt)
{
    auto form = pagekit::MakeRoadForm("0042");
    CTextBox* phoneBox = pagekit::AddPhoneField(*form, 7, 1);
    SaveForm(*form, "road.crf");

    workflow::OpenForm open;
    open.Load((Home("Forms") / "road.crf").string());
    OneForm host(open);
    workflow::PageRoad road;
    auto* code = dynamic_cast<CBarCodeBox*>(open.Doc().FindItem("Code"));
    auto* phoneField = dynamic_cast<CTextBox*>(open.Doc().FindItem("Phone"));
    ASSERT_TRUE(code && phoneField);

    // First page: phone and barcode written.
    {
        auto printed = pagekit::SyntheticPage::Render(*form, 1, 300, roadtest::kPrintedInk);
        ASSERT_TRUE(printed);
        const std::string number = "2741170";
        for (int i = 0; i < 7; ++i)
            printed->WriteCharacter(*phoneBox, i, pagekit::GlyphImage::Digit(number[static_cast<std::size_t>(i)] - '0'));
        ASSERT_TRUE(printed->PlaceBarcode({1.0, 3.4, 3.6, 4.0}, 20, "ORD-1"));
        auto image = printed->Scan({});
        CFormImageProcessor page;
        ASSERT_TRUE(road.RegisterAndIdentify(page, *image));
        ASSERT_EQ(road.HandOver(page, host), &open);
        EXPECT_EQ(phoneField->m_textValue, "2741170");
        EXPECT_EQ(code->m_decodedText, "ORD-1");
        EXPECT_EQ(code->m_symbology, "Code128");
    }
    // Second page: no phone, and two barcodes where one belongs.
    {
        open.Doc().m_pageProcessed.assign(1, 0);
        auto printed = pagekit::SyntheticPage::Render(*form, 1, 300, roadtest::kPrintedInk);
        ASSERT_TRUE(printed->PlaceBarcode({0.9, 3.35, 2.3, 4.05}, 20, "ORD-2"));
        ASSERT_TRUE(printed->PlaceBarcode({2.4, 3.35, 3.7, 4.05}, 20, "ORD-2"));
        auto image = printed->Scan({});
        CFormImageProcessor page;
        ASSERT_TRUE(road.RegisterAndIdentify(page, *image));
        ASSERT_EQ(road.HandOver(page, host), &open);
        EXPECT_EQ(phoneField->m_textValue, "");
        EXPECT_EQ(code->m_decodedText, "");
        EXPECT_EQ(code->m_symbology, "");
    }
}

// A field of two boxed lines, each written to its end, reads into one value
// with each line at its own cells, as the field draws and checks it.
TEST_F(RoadTest, AFieldOfTwoLinesReadsAsItsLinesWereWritten)
{
    auto form = pagekit::MakeRoadForm("0042");
    TextBoxAttributes t = TextBoxAttributes::NewField();
    t.m_fieldName = "Lines";
    t.m_title = "";
    t.m_fieldFormat = FF_TEXT;
    t.m_charMask = CM_UPPER_BOXED;
    t.m_engineMask = 1;
    t.m_boxCount = 4;
    t.m_lineCount = 2;
    t.m_cellWidth = 0.3;
    t.m_cellHeight = 0.4;
    t.m_cellGap = 0.08;
    t.m_x = 0.8;
    t.m_y = 4.3; // below the barcode box, the lines clear of the bottom mark
    const CTextBox* lines = form->AddTextBox(t, 1);
    SaveForm(*form, "road.crf");

    workflow::OpenForm open;
    open.Load((Home("Forms") / "road.crf").string());
    OneForm host(open);
    auto printed = pagekit::SyntheticPage::Render(*form, 1, 300, roadtest::kPrintedInk);
    ASSERT_TRUE(printed);
    const std::string written = "ZENITHEN"; // "ZENI" over "THEN"
    const std::vector<RECT> cells = lines->CellRects(form->m_unitsPerInch);
    ASSERT_EQ(cells.size(), written.size());
    const double u = form->m_unitsPerInch;
    for (std::size_t i = 0; i < written.size(); ++i)
        printed->WriteGlyph({cells[i].left / u, cells[i].top / u, cells[i].right / u, cells[i].bottom / u},
                            pagekit::GlyphImage::Letter(written[i]));
    auto image = printed->Scan({});
    workflow::PageRoad road;
    CFormImageProcessor page;
    ASSERT_TRUE(road.RegisterAndIdentify(page, *image));
    ASSERT_EQ(road.HandOver(page, host), &open);
    EXPECT_EQ(dynamic_cast<const CTextBox*>(open.Doc().FindItem("Lines"))->m_textValue, written);
}

TEST_F(RoadTest, APageDigitAboveThePageCountNamesNoPageOfAFormOfSeveralPages)
{
    // Both forms are in the folder's eyes the same form 0042 of the same
    // size; the page comes from a copy with more pages than the folder's.
    auto three = pagekit::MakeRoadForm("0042", 3);
    SaveForm(*three, "three.crf");
    auto four = pagekit::MakeRoadForm("0042", 4);
    auto image = FilledPage(*four, 4, 300, Filling{});
    workflow::PageRoad road;
    CFormImageProcessor page;
    EXPECT_FALSE(road.RegisterAndIdentify(page, *image));
    EXPECT_TRUE(page.m_registered);
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{processing::kUnidentifiedPageText});
}

TEST_F(RoadTest, AOnePageFormTakesAnyHigherPageDigitForItsPage)
{
    auto one = pagekit::MakeRoadForm("0042", 1);
    SaveForm(*one, "one.crf");
    auto seven = pagekit::MakeRoadForm("0042", 7);
    auto image = FilledPage(*seven, 7, 300, Filling{});
    workflow::PageRoad road;
    CFormImageProcessor page;
    EXPECT_TRUE(road.RegisterAndIdentify(page, *image));
    EXPECT_EQ(page.m_formId, "0042");
    EXPECT_EQ(page.m_page, "1");
}

// A form-ID reading shorter than the form's box lost a cell, and which one
// cannot be told, so it names no page of that form. Each page below prints
// what a page of the folder's form reads with a cell lost: taken as it
// stood, a page of form 0001 without its first cell ("0011") went to form
// 0011, and "01071" of a form of ten pages (two page digits) to its page 1.
TEST_F(RoadTest, AFormIdReadingShorterThanTheFormsBoxNamesNoPageOfIt)
{
    const struct {
        const char* id;
        int pages;
        const char* printedId; // a one-page form printing the shortened reading
        const char* reading;
    } cases[] = {
        {"0011", 1, "001", "0011"},
        {"0107", 10, "0107", "01071"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reading);
        std::filesystem::remove_all(Home("Forms"));
        std::filesystem::create_directories(Home("Forms"));
        auto folderForm = pagekit::MakeRoadForm(c.id, c.pages);
        SaveForm(*folderForm, "folder.crf");
        auto shortened = pagekit::MakeRoadForm(c.printedId, 1);
        const auto* idBox = dynamic_cast<const CTextBox*>(shortened->FindItem("FormIDNumber1"));
        ASSERT_TRUE(idBox);
        EXPECT_EQ(idBox->m_textValue, c.reading);
        auto image = FilledPage(*shortened, 1, 300, Filling{});
        workflow::PageRoad road;
        CFormImageProcessor page;
        m_messages.Clear();
        EXPECT_FALSE(road.RegisterAndIdentify(page, *image));
        EXPECT_TRUE(page.m_registered);
        EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{processing::kUnidentifiedPageText});
    }
}

TEST_F(RoadTest, EveryPageOfAFormOfTenPagesIsIdentifiedAsItself)
{
    // Page 10's box holds six digits: with five cells it showed "01071",
    // and its page was read into page 1 of the record.
    auto ten = pagekit::MakeRoadForm("0107", 10);
    EXPECT_EQ(dynamic_cast<const CTextBox*>(ten->FindItem("FormIDNumber10"))->m_textValue, "010710");
    EXPECT_EQ(dynamic_cast<const CTextBox*>(ten->FindItem("FormIDNumber1"))->m_textValue, "010701");
    SaveForm(*ten, "ten.crf");
    workflow::PageRoad road;
    for (const int p : {1, 2, 9, 10}) {
        auto image = FilledPage(*ten, p, 300, Filling{}, static_cast<std::uint32_t>(p));
        ASSERT_TRUE(image);
        CFormImageProcessor page;
        EXPECT_TRUE(road.RegisterAndIdentify(page, *image)) << p;
        EXPECT_EQ(page.m_page, std::to_string(p));
    }
}

// A form whose ID is a ten-page form's moved one place left covers the last
// five cells of that form's box with its own and reads them alike: page 1
// of form 0110 ("011001") reads "11001", page 1 of form 1100, and page 11
// ("011011") reads "11011", page 1 of form 1101. Tried first, that form took
// the page into its database. At 200 dpi the thin ends of a printed 4, 7 or
// 9 in the first cell were taken for specks, and the page went to the
// shorter box again.
TEST_F(RoadTest, APageOfAFormOfTenPagesIsNotTakenByAFormReadingPartOfItsBox)
{
    const struct {
        const char* tenId;
        int dpi;
        int otherPages; // of the form reading page 1
        bool tenFirst;  // the form of ten pages listed before the shorter boxes
        bool framed = false; // the boxes have their caption and border
    } cases[] = {
        {"0110", 300, 1, false}, {"0110", 300, 3, false}, {"0110", 300, 1, true}, {"0110", 300, 3, true},
        {"4110", 200, 1, false}, {"7110", 200, 3, false}, {"9110", 200, 1, true},  {"2110", 200, 3, false},
        {"0110", 300, 1, false, true}, {"8110", 300, 3, true, true}, {"6110", 200, 1, false, true},
    };
    for (const auto& c : cases) {
        // The forms whose boxes read pages 1 and 3, and page 11.
        const std::string first = std::string(c.tenId + 1) + "0", eleventh = std::string(c.tenId + 1) + "1";
        SCOPED_TRACE(std::string(c.tenId) + " at " + std::to_string(c.dpi) + " dpi, form " + first + " of " +
                     std::to_string(c.otherPages) + " pages" +
                     (c.tenFirst ? ", form of ten pages listed first" : ", shorter boxes listed first"));
        std::filesystem::remove_all(Home("Forms"));
        std::filesystem::create_directories(Home("Forms"));
        SaveForm(*pagekit::MakeRoadForm(first, c.otherPages), c.tenFirst ? "c.crf" : "a.crf");
        SaveForm(*pagekit::MakeRoadForm(eleventh, 3), c.tenFirst ? "d.crf" : "a1.crf");
        auto ten = pagekit::MakeRoadForm(c.tenId, 12);
        if (c.framed) {
            ten->m_plainFormIdBoxes = FALSE;
            ten->UpdateFormIDNumberBoxes(c.tenId, TRUE);
        }
        SaveForm(*ten, "b.crf");
        workflow::PageRoad road;
        for (const int p : {1, 3, 11}) {
            auto image = FilledPage(*ten, p, c.dpi, Filling{}, static_cast<std::uint32_t>(p));
            ASSERT_TRUE(image);
            CFormImageProcessor page;
            EXPECT_TRUE(road.RegisterAndIdentify(page, *image)) << p;
            EXPECT_EQ(page.m_formId, c.tenId) << p;
            EXPECT_EQ(page.m_page, std::to_string(p));
            EXPECT_EQ(std::filesystem::path(page.m_formFile).filename(), "b.crf") << p;
        }
        // The shorter forms' own pages are still their own.
        for (const std::string& id : {first, eleventh}) {
            auto other = pagekit::MakeRoadForm(id, 3);
            auto image = FilledPage(*other, 1, c.dpi, Filling{});
            CFormImageProcessor page;
            EXPECT_TRUE(road.RegisterAndIdentify(page, *image));
            EXPECT_EQ(page.m_formId, id);
        }
        EXPECT_TRUE(m_messages.Texts().empty());
    }
}

// Where a form of ten pages prints the first of its six form-ID cells, a
// page of one-digit pages has only paper, or the left edge of the framed
// box's border. Read by the six-cell box, a stroke there made "X00101",
// page 1 of form X001, and as the longer box it took the page, whatever the
// order of the forms. Only the digits a six-cell box prints give it a page
// another form's box reads.
TEST_F(RoadTest, AMarkLeftOfAFiveCellFormIdBoxLeavesThePageWithItsForm)
{
    const struct {
        const char* tenId; // the form of ten pages in the folder
        char mark;         // written by hand into its first form-ID cell; 0 none
        bool framed;       // the page's form-ID box has its caption and border
    } marks[] = {
        {"0001", 0, false},   {"0001", '0', false}, {"1001", '1', false}, {"1001", 'I', false},
        {"1001", 'L', false}, {"1001", 0, true},    {"0001", '0', true},
    };
    for (const auto& c : marks) {
        for (const bool tenFirst : {false, true}) {
            SCOPED_TRACE(std::string("mark ") + (c.mark ? std::string(1, c.mark) : "none") +
                         (c.framed ? ", framed" : "") + (tenFirst ? ", form of ten pages listed first" : ""));
            std::filesystem::remove_all(Home("Forms"));
            std::filesystem::create_directories(Home("Forms"));
            auto own = pagekit::MakeRoadForm("0010", 1);
            if (c.framed) {
                own->m_plainFormIdBoxes = FALSE;
                own->UpdateFormIDNumberBoxes("0010", TRUE);
            }
            auto ten = pagekit::MakeRoadForm(c.tenId, 10);
            SaveForm(*own, tenFirst ? "b.crf" : "a.crf");
            SaveForm(*ten, tenFirst ? "a.crf" : "b.crf");

            auto printed = pagekit::SyntheticPage::Render(*own, 1, 300, roadtest::kPrintedInk);
            ASSERT_TRUE(printed);
            const auto* tenBox = dynamic_cast<const CTextBox*>(ten->FindItem("FormIDNumber1"));
            ASSERT_TRUE(tenBox);
            if (c.mark >= '0' && c.mark <= '9')
                printed->WriteCharacter(*tenBox, 0, pagekit::GlyphImage::Digit(c.mark - '0'));
            else if (c.mark)
                printed->WriteCharacter(*tenBox, 0, pagekit::GlyphImage::Letter(c.mark));
            pagekit::ScanSettings scan;
            scan.angleDegrees = 1.5;
            scan.noise = 0.002;
            scan.specks = 20;
            auto image = printed->Scan(scan);
            workflow::PageRoad road;
            CFormImageProcessor page;
            EXPECT_TRUE(road.RegisterAndIdentify(page, *image));
            EXPECT_EQ(page.m_formId, "0010");
            EXPECT_EQ(page.m_page, "1");
            EXPECT_TRUE(m_messages.Texts().empty());
        }
    }
}

// A sign a form prints left of its five-cell form-ID box, where a form of ten
// pages has the first of its six cells, is printed as sharply as the digits
// beside it and may stand as tall: a "#" read as "8" made "800101", page 1
// of form 8001, and every copy of the form went there. A printed digit
// closes the counters of the digit read.
TEST_F(RoadTest, ASignAFormPrintsLeftOfItsFormIdBoxLeavesThePageWithItsForm)
{
    const struct {
        int dpi;
        int inkThreshold; // how heavily the page is printed
        double angle;
    } scans[] = {{300, 192, 0.0}, {300, 224, 2.0}, {200, 96, 1.5}};
    auto own = pagekit::MakeRoadForm("0010", 1);
    own->AddText(TextAttributes{.name = "Sign", .text = "#", .x = 2.74, .y = 0.50, .pointSize = 9});
    std::vector<std::unique_ptr<CFormsDoc>> tens; // whatever the sign reads as, a form of ten pages has it
    for (char first = '0'; first <= '9'; ++first)
        tens.push_back(pagekit::MakeRoadForm(std::string(1, first) + "001", 10));
    for (const auto& s : scans) {
        for (const bool tenFirst : {false, true}) {
            SCOPED_TRACE(std::to_string(s.dpi) + " dpi, ink below " + std::to_string(s.inkThreshold) +
                         (tenFirst ? ", forms of ten pages listed first" : ""));
            std::filesystem::remove_all(Home("Forms"));
            std::filesystem::create_directories(Home("Forms"));
            for (std::size_t i = 0; i < tens.size(); ++i)
                SaveForm(*tens[i], "t" + std::to_string(i) + ".crf");
            auto printed = pagekit::SyntheticPage::Render(*own, 1, s.dpi, s.inkThreshold);
            ASSERT_TRUE(printed);
            pagekit::ScanSettings scan;
            scan.angleDegrees = s.angle;
            auto image = printed->Scan(scan);
            workflow::PageRoad road;
            {
                // Alone, a form of ten pages takes it: its box reads the sign as a digit.
                CFormImageProcessor page;
                ASSERT_TRUE(road.RegisterAndIdentify(page, *image));
                ASSERT_EQ(page.m_formId.substr(1), "001");
            }
            SaveForm(*own, tenFirst ? "z.crf" : "a.crf");
            CFormImageProcessor page;
            EXPECT_TRUE(road.RegisterAndIdentify(page, *image));
            EXPECT_EQ(page.m_formId, "0010");
            EXPECT_EQ(page.m_page, "1");
            // The forms of ten pages keep their pages, which the sign's form
            // reads as its own.
            for (const std::size_t first : {8U, 2U}) {
                auto theirs = FilledPage(*tens[first], 1, s.dpi, Filling{});
                CFormImageProcessor their;
                EXPECT_TRUE(road.RegisterAndIdentify(their, *theirs));
                EXPECT_EQ(their.m_formId, std::to_string(first) + "001");
                EXPECT_EQ(their.m_page, "1");
            }
            EXPECT_TRUE(m_messages.Texts().empty());
        }
    }
}

TEST_F(RoadTest, APageIsIdentifiedWhileTheClassifiersTrain)
{
    auto form = pagekit::MakeRoadForm("0042", 1);
    SaveForm(*form, "road.crf");
    auto image = FilledPage(*form, 1, 300, Filling{});
    const processing::Recognisers training{&icrProcessFieldBmp, nullptr, nullptr, true};
    workflow::PageRoad road(&training, nullptr);
    CFormImageProcessor page;
    EXPECT_TRUE(road.RegisterAndIdentify(page, *image));
    EXPECT_EQ(page.m_formId, "0042");
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(RoadTest, AFailureWhileProcessingLeavesThePageUnprocessedAndSaysSo)
{
    auto form = pagekit::MakeRoadForm("0042");
    SaveForm(*form, "road.crf");
    workflow::OpenForm open;
    open.Load((Home("Forms") / "road.crf").string());
    open.Processing().SetFieldReader([](CFormImageProcessor&, const processing::FieldRequest&, std::string*,
                                        std::vector<std::string>*) -> processing::FieldReading {
        throw std::runtime_error("out of cells");
    });
    OneForm host(open);
    workflow::PageRoad road;
    auto image = FilledPage(*form, 1, 300, Filling{});
    CFormImageProcessor page;
    ASSERT_TRUE(road.RegisterAndIdentify(page, *image));
    EXPECT_EQ(road.HandOver(page, host), nullptr);
    EXPECT_EQ(open.Doc().m_pageProcessed, std::vector<BYTE>{0});
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"The page could not be processed: out of cells"});
}

// A page joins the oldest open copy of its form that lacks it, so copies fed
// fronts first and backs after come together. Nothing on a page tells copies
// apart: a sheet left out of one copy is filled from the next copy's.
TEST_F(RoadTest, APageJoinsTheOldestOpenCopyOfItsFormThatLacksIt)
{
    auto three = pagekit::MakeRoadForm("0042", 3);
    SaveForm(*three, "three.crf");
    struct Case {
        const char* pages;       // page numbers in the order they come
        std::vector<int> copies; // the copy each joins, by the order copies start
    };
    const Case cases[] = {
        {"123", {0, 0, 0}},             // one copy
        {"312", {0, 0, 0}},             // one copy, its pages out of order
        {"123123", {0, 0, 0, 1, 1, 1}}, // two whole copies
        {"112233", {0, 1, 0, 1, 0, 1}}, // two copies, fronts first
        {"12123", {0, 0, 1, 1, 0}},     // the first copy without page 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        workflow::DirectFormHost host(false);
        std::vector<const workflow::OpenForm*> started;
        std::vector<int> copies;
        for (const char* p = c.pages; *p; ++p) {
            CFormImageProcessor page;
            page.m_formFile = (Home("Forms") / "three.crf").string();
            page.m_page = std::string(1, *p);
            workflow::OpenForm* form = host.FormFor(page);
            ASSERT_NE(form, nullptr);
            // processed, as the form's processing marks its page
            form->Doc().m_pageProcessed[static_cast<std::size_t>(*p - '1')] = 1;
            if (std::ranges::find(started, form) == started.end())
                started.push_back(form);
            copies.push_back(static_cast<int>(std::ranges::find(started, form) - started.begin()));
        }
        EXPECT_EQ(copies, c.copies);
    }
}

// A form file replaced after its page was identified (by another copy of the
// program, a file manager) holds another form: the page is not read into it,
// nor into a copy of the old form its page joins after the change.
TEST_F(RoadTest, APageGoesOnlyIntoAFormOfTheIdItWasIdentifiedBy)
{
    const std::string one = (Home("Forms") / "one.crf").string();
    auto other = pagekit::MakeRoadForm("0042", 2);
    workflow::PageRoad road;
    const auto refusal = [&](const char* page) {
        return std::vector<std::string>{"Page " + std::string(page) + " is not a page of the form " + one + "."};
    };
    {
        SCOPED_TRACE("the form read for the page");
        auto form = pagekit::MakeRoadForm("0077", 1);
        SaveForm(*form, "one.crf");
        auto image = FilledPage(*form, 1, 300, Filling{});
        CFormImageProcessor page;
        ASSERT_TRUE(road.RegisterAndIdentify(page, *image));
        ASSERT_EQ(page.m_formId, "0077");
        SaveForm(*other, "one.crf");
        workflow::DirectFormHost host(false);
        EXPECT_EQ(road.HandOver(page, host), nullptr);
        EXPECT_EQ(m_messages.Texts(), refusal("1"));
    }
    {
        SCOPED_TRACE("the copy the page joins");
        auto form = pagekit::MakeRoadForm("0077", 2);
        SaveForm(*form, "one.crf");
        workflow::DirectFormHost host(false);
        auto front = FilledPage(*form, 1, 300, Filling{});
        CFormImageProcessor frontPage;
        ASSERT_TRUE(road.RegisterAndIdentify(frontPage, *front));
        workflow::OpenForm* copy = road.HandOver(frontPage, host);
        ASSERT_NE(copy, nullptr);
        SaveForm(*other, "one.crf");
        auto back = FilledPage(*other, 2, 300, Filling{});
        CFormImageProcessor backPage;
        ASSERT_TRUE(road.RegisterAndIdentify(backPage, *back));
        ASSERT_EQ(backPage.m_formId, "0042");
        EXPECT_EQ(road.HandOver(backPage, host), nullptr);
        EXPECT_EQ(m_messages.Texts(), refusal("2"));
        EXPECT_EQ(copy->Doc().m_pageProcessed, (std::vector<BYTE>{1, 0}));
    }
}

TEST_F(RoadTest, APageThatWasNotIdentifiedIsNotHandedOver)
{
    workflow::PageRoad road;
    workflow::OpenForm open;
    OneForm host(open);
    CFormImageProcessor page;
    EXPECT_EQ(road.HandOver(page, host), nullptr);
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{workflow::kNotRegisteredText});
}

TEST_F(RoadTest, AColourPageOutsideTheResolutionRangeBecomesATwoColourPageOfTheAnswer)
{
    CRasterImage colour(300, 200, 24);
    colour.SetHorzDpi(72);
    colour.SetVertDpi(72);
    for (long y = 0; y < 200; ++y)
        for (long x = 0; x < 300; ++x)
            colour.StorePixelColor(x, y, RGBQUAD{static_cast<BYTE>(x < 150 ? 20 : 240), 128, 128, 0});
    workflow::PreselectedResolution preselected;
    ASSERT_TRUE(workflow::PreparePage(colour, preselected));
    EXPECT_EQ(colour.BitsPerPixel(), 1);
    EXPECT_EQ(colour.XDpi(), 300);
    EXPECT_EQ(colour.YDpi(), 300);
    EXPECT_NE(colour.PixelIndexAt(10, 10), colour.PixelIndexAt(290, 10)) << "thresholded, not flattened";

    CRasterImage low(100, 100, 1);
    low.SetHorzDpi(150);
    RefuseResolution refuse;
    EXPECT_FALSE(workflow::PreparePage(low, refuse));
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>{"Invalid image resolution: 150"});
}

TEST_F(RoadTest, AConversionThresholdOutsideItsRangePreparesAGreyPageAsTheDefaultDoes)
{
    // Dark on the left, light on the right: the default threshold keeps both.
    auto prepared = [](int threshold) {
        WriteSettingInt(Setting::ImageConvThreshold, threshold);
        auto grey = std::make_unique<CRasterImage>(256, 16, 8);
        grey->MakeGreyPalette();
        grey->SetHorzDpi(300);
        grey->SetVertDpi(300);
        for (long y = 0; y < 16; ++y)
            for (long x = 0; x < 256; ++x)
                grey->StorePixelIndex(x, y, static_cast<int>(x));
        workflow::PreselectedResolution preselected;
        EXPECT_TRUE(workflow::PreparePage(*grey, preselected));
        EXPECT_EQ(grey->BitsPerPixel(), 1);
        return grey;
    };
    auto inkAlong = [](const CRasterImage& page) {
        std::vector<bool> ink;
        for (long x = 0; x < page.Width(); ++x)
            ink.push_back(page.PixelIndexAt(x, 8) == page.InkIndex());
        return ink;
    };
    const std::vector<bool> byDefault = inkAlong(*prepared(128));
    EXPECT_TRUE(byDefault.front());
    EXPECT_FALSE(byDefault.back());
    for (const int damaged : {300, 256, -1})
        EXPECT_EQ(inkAlong(*prepared(damaged)), byDefault) << damaged;
}

TEST_F(RoadTest, AScannedPageIsDitheredOnlyWhenItHasAColourTableOfMoreThanTwoEntries)
{
    // Light pink paper with a black bar, as a colour scanner sends it: the
    // paper is nearer white, so nothing but the bar becomes ink.
    CRasterImage colour(64, 64, 24);
    colour.SetHorzDpi(300);
    for (long y = 0; y < 64; ++y)
        for (long x = 0; x < 64; ++x)
            colour.StorePixelColor(x, y, x < 8 ? RGBQUAD{0, 0, 0, 0} : RGBQUAD{170, 170, 240, 0});
    ASSERT_TRUE(workflow::PrepareScannedPage(colour));
    EXPECT_EQ(colour.BitsPerPixel(), 1);
    EXPECT_EQ(colour.XDpi(), 300);
    long wrong = 0;
    for (long y = 0; y < 64; ++y)
        for (long x = 0; x < 64; ++x)
            wrong += (colour.PixelIndexAt(x, y) == colour.InkIndex()) != (x < 8);
    EXPECT_EQ(wrong, 0);

    // A mid-grey page with a grey table is dithered: about half its pixels ink.
    CRasterImage grey(64, 64, 8);
    grey.MakeGreyPalette();
    for (long y = 0; y < 64; ++y)
        for (long x = 0; x < 64; ++x)
            grey.StorePixelIndex(x, y, 128);
    ASSERT_TRUE(workflow::PrepareScannedPage(grey));
    EXPECT_EQ(grey.BitsPerPixel(), 1);
    long ink = 0;
    for (long y = 0; y < 64; ++y)
        for (long x = 0; x < 64; ++x)
            ink += grey.PixelIndexAt(x, y) == grey.InkIndex();
    EXPECT_GT(ink, 64 * 64 * 2 / 5);
    EXPECT_LT(ink, 64 * 64 * 3 / 5);
}
