// The whole cell pipeline on a page-kit page, read by the hand-print engine
// with its shipped digit set and by fake classifiers.
#include <filesystem>

#include <gtest/gtest.h>

#include "fakes.h"
#include "icrengine/icr.h"
#include "imaging/library/rasterimage.h"
#include "processing/classifiers.h"
#include "processing/confidence.h"
#include "processing/fieldrecognition.h"
#include "processing/segmentation.h"
#include "processing/trainingfiles.h"
#include "testsupport/guienv.h"
#include "testsupport/sampleform.h"
#include "testsupport/testfolder.h"

using namespace processing;

namespace {

// Loads the shipped character sets once for the whole test program and unloads them at the end, so
// every test below reads with the same engine state. The assertion expects a return of 1 and
// prints the engine's last error otherwise.
class ShippedSets : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The sets are read from the data/charSets folder under ORDAVO_SOURCE_DIR, not from an
        // installed copy.
        const auto sets = std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "charSets";
        ASSERT_EQ(icrLoadCharSets(sets.c_str()), 1) << icrGetLastError();
    }
    void TearDown() override { icrUnloadCharSets(); }
};
// Registering at static initialisation hands the environment to gtest, which owns it and runs its
// SetUp before the first test.
const ::testing::Environment* const kShippedSets = ::testing::AddGlobalTestEnvironment(new ShippedSets);

// The sample form with a free one-cell digit field "Free" below its barcode.
struct FreeFieldForm : sampleform::Form {
    // The default member initialiser runs after the base form is built, so the document already
    // exists when the free field is added to it.
    CTextBox* freeField = pagekit::AddFreeDigitField(*doc);
};

// A page of the form filled in by the caller, scanned slightly turned and
// registered.
class FilledPage {
public:
    // The caller's fill runs on the printed page before scanning, so the filled-in characters are
    // turned and registered along with the form. If rendering fails, the expectation fails and the
    // processor is left without an image.
    template <class Fill>
    FilledPage(const FreeFieldForm& form, Fill fill)
    {
        auto printed = pagekit::SyntheticPage::Render(*form.doc, 1, 300);
        EXPECT_TRUE(printed);
        if (!printed)
            return;
        fill(*printed);
        pagekit::ScanSettings scan;
        // A small turn of 0.4 degrees makes registration work on a page that is not square to the
        // scan.
        scan.angleDegrees = 0.4;
        m_image = printed->Scan(scan);
        EXPECT_TRUE(processor.FindRegistrationMarks(m_image.get()));
        processor.m_scaleX = processor.m_scaleY = 1; // identification's part
    }
    CFormImageProcessor processor;

private:
    std::unique_ptr<CRasterImage> m_image;
};

// The engine's own reading of one cell of a field, cut and cleaned as the
// pipeline does.
std::string EngineEntry(CFormImageProcessor& page, FieldLayout cell, int index, int mode)
{
    // The layout is taken by value, so stepping it index times to the wanted box leaves the
    // caller's layout as it was.
    for (int i = 0; i < index; ++i)
        NextBoxRect(cell);
    GlobalHandle image(page.ExtractRegion8(cell.left, cell.top, cell.right, cell.bottom));
    page.FillGaps(image.get());
    page.Despeckle(image.get(), 12);
    char* labels = nullptr;
    char* confidences = nullptr;
    int count = 0;
    // The engine fills labels and confidences and sets count. Only a single character yields its
    // confidence string; any other count gives "none", so a mismatch shows in the comparison.
    icrProcessFieldBmp(image.get(), 0, mode, &labels, &confidences, &count);
    const std::string entry = count == 1 ? std::string(confidences) : std::string("none");
    std::free(labels);
    std::free(confidences);
    return entry;
}

} // namespace

// Cell 0 is left blank and digits 1 to 4 go into cells 1 to 4.
TEST(CellPipeline, AnEmptyFirstCellLeavesFourCharactersWithTheirOwnEntries)
{
    sampleform::Sandbox sandbox;
    FreeFieldForm form;
    FilledPage page(form, [&](pagekit::SyntheticPage& p) {
        for (int cell = 1; cell <= 4; ++cell)
            p.WriteCharacter(*form.field, cell, pagekit::GlyphImage::Digit(cell));
    });
    FieldRequest request = TextBoxRequest(*form.field, form.markX, form.markY);

    // The hand-print engine alone: its entries, each with its own digit.
    request.engineMask = 1;
    const FieldReading alone = RecognizeField(page.processor, Recognisers{}, request);
    EXPECT_EQ(alone.text, "1234");
    // Nineteen characters are four four-character entries such as "1.00" plus the three spaces
    // between them.
    ASSERT_EQ(alone.confidences.size(), 19u);
    // Entry k is the engine's mode-2 reading of cell k+1, because the blank cell 0 produces no
    // character.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ConfidenceEntry(alone.confidences, k), EngineEntry(page.processor, request.layout, k + 1, 2))
            << "character " << k;

    // All three: the classifiers' blank first cells do not shift the vote.
    fakes::Classifier secondary, tertiary;
    // Both fakes agree on the blank cell 0 and on digits 1 and 4. The secondary differs on the
    // third character only, and the tertiary differs on the second and third.
    secondary.Say(" 12X4", 0.9);
    tertiary.Say(" 1YZ4", 0.9);
    request.engineMask = 7;
    const FieldReading voted =
        RecognizeField(page.processor, Recognisers{&icrProcessFieldBmp, &secondary, &tertiary}, request);
    EXPECT_EQ(voted.text, "1234");
    // Where all three agree, the entry is 1.00. Digit 2, where two of three agree, gets 0.50, and
    // digit 3, where all three differ, gets 0.25.
    EXPECT_EQ(voted.confidences, "1.00 0.50 0.25 1.00");
    // All five cells are offered to the classifier, but the blank one comes without an image.
    EXPECT_EQ(secondary.images, (std::vector<bool>{false, true, true, true, true})) << "no image of the empty cell";
    EXPECT_EQ(secondary.masks, std::vector<int>(5, 2 | 0x40000)) << "digits are offered the number punctuation";
}

TEST(CellPipeline, AFreeFieldIsSegmentedWithItsSpace)
{
    sampleform::Sandbox sandbox;
    FreeFieldForm form;
    // The free field has a single cell. All of "12 3" is written inside it.
    const pagekit::InchRect cell = pagekit::TextBoxCellRect(*form.freeField, 0);
    FilledPage page(form, [&](pagekit::SyntheticPage& p) { p.WriteDigits(cell, "12 3"); });
    const FieldRequest request = TextBoxRequest(*form.freeField, form.markX, form.markY);

    GlobalHandle image(page.processor.ExtractRegion8(request.layout.left, request.layout.top, request.layout.right,
                                                     request.layout.bottom));
    page.processor.FillGaps(image.get());
    page.processor.Despeckle(image.get(), 12);
    // Three digits give four segments, so the gap is kept as a segment of its own.
    EXPECT_EQ(SegmentCharacters(image.get()).size(), 4u);

    FieldRequest engineOnly = request;
    engineOnly.engineMask = 1;
    const FieldReading read = RecognizeField(page.processor, Recognisers{}, engineOnly);
    EXPECT_EQ(read.text, "12 3");
    EXPECT_EQ(read.confidences.size(), 19u);
    EXPECT_EQ(ConfidenceEntry(read.confidences, 2), "1.00") << "the space";

    // An empty free field reads nothing.
    FilledPage blank(form, [](pagekit::SyntheticPage&) {});
    const FieldReading none = RecognizeField(blank.processor, Recognisers{}, engineOnly);
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(none.confidences, "");
}

TEST(CellPipeline, AlphanumericFieldsGetTheirExtraPassesOnlyWhereCellsHoldOneCharacter)
{
    sampleform::Sandbox sandbox;
    FreeFieldForm form;
    FilledPage page(form, [&](pagekit::SyntheticPage& p) {
        p.WriteCharacter(*form.field, 0, pagekit::GlyphImage::Digit(4));
        p.WriteCharacter(*form.field, 1, pagekit::GlyphImage::Digit(7));
    });
    // Each case lists every mode the fake engine was called with, in order. Boxed fields in two
    // cells repeat the four passes 0x40, 2, 8 and 32 per cell. Free fields add the passes 1, 4 and
    // 16 only when they have a single segment.
    const struct {
        int mask, cells;
        std::vector<int> modes;
    } cases[] = {
        {CM_ALNUM_BOXED, 2, {0x40, 2, 8, 32, 0x40, 2, 8, 32}},
        {CM_ALNUM_BOXED, 1, {0x40}},
        {CM_ALNUM_FREE, 2, {0x80, 0x80}},
        {CM_ALNUM_FREE, 1, {0x80, 1, 4, 16}}, // one segment
    };
    for (const auto& c : cases) {
        // The fake engine records into one shared instance, so it is cleared before each case and
        // again after the loop for the tests that follow.
        fakes::Engine::Reset();
        FieldRequest request = TextBoxRequest(*form.field, form.markX, form.markY);
        request.layout.mask = c.mask;
        request.layout.cells = c.cells;
        request.engineMask = 1;
        RecognizeField(page.processor, Recognisers{&fakes::Engine::Read, nullptr, nullptr}, request);
        EXPECT_EQ(fakes::Engine::Instance().modes, c.modes) << c.mask << " in " << c.cells << " cells";
    }
    fakes::Engine::Reset();
}

TEST(CellPipeline, InTrainingModeEachCellTrainsTheSelectedClassifiersWithItsCharacter)
{
    sampleform::Sandbox sandbox;
    FreeFieldForm form;
    FilledPage page(form, [&](pagekit::SyntheticPage& p) {
        for (int cell = 0; cell < 4; ++cell)
            p.WriteCharacter(*form.field, cell, pagekit::GlyphImage::Digit(cell + 5));
    });
    // The processor needs the form document to find the grouped text box by its field name while
    // training.
    page.processor.m_formDoc = form.doc.get();
    // A grouped text box is found by its field name; its character names
    // label the cells.
    form.field->SetGroupName("Answers");
    form.field->m_characterNames = "5678";

    for (const int mask : {int{CM_DIGITS_BOXED}, int{CM_ALNUM_BOXED}}) {
        fakes::Engine::Reset();
        fakes::Classifier secondary, tertiary;
        FieldRequest request = TextBoxRequest(*form.field, form.markX, form.markY);
        request.layout.mask = mask;
        // The mask bits select recognisers: 1 is the engine, 2 the secondary and 4 the tertiary.
        // So 5 leaves the secondary out and 7 selects all three.
        request.engineMask = mask == CM_ALNUM_BOXED ? 5 : 7;
        const FieldReading read =
            RecognizeField(page.processor, Recognisers{&fakes::Engine::Read, &secondary, &tertiary, true}, request);
        EXPECT_EQ(read.text, "") << "nothing is read while training";
        EXPECT_TRUE(fakes::Engine::Instance().modes.empty());
        EXPECT_TRUE(secondary.masks.empty() && tertiary.masks.empty()) << "the classifiers are not asked";

        // One sample per cell (no extra alphanumeric passes), blank cells
        // without an image; cells past the names take the name's last letter.
        ASSERT_EQ(tertiary.trained.size(), static_cast<std::size_t>(form.Cells())) << mask;
        for (int cell = 0; cell < form.Cells(); ++cell) {
            // A sample holds whether it had an image, the set name, the cell index and the label.
            // For example, cell 2 expects an image and the label '5' + 2 = '7', the third of the
            // names "5678".
            const fakes::Classifier::Sample expected{cell < 4, "Digits", cell,
                                                     cell < 4 ? std::string(1, char('5' + cell)) : "s"};
            EXPECT_EQ(tertiary.trained[static_cast<std::size_t>(cell)], expected) << mask << " cell " << cell;
        }
        // The secondary gets no samples with mask 5, and with mask 7 it gets as many as the
        // tertiary.
        EXPECT_EQ(secondary.trained.size(), mask == CM_ALNUM_BOXED ? 0u : tertiary.trained.size())
            << "the secondary only when selected";
    }
    fakes::Engine::Reset();
}

TEST(CellPipeline, TrainedSetsReadThePageTheyWereTrainedOn)
{
    sampleform::Sandbox sandbox;
    TempFolder home;
    const ScopedEnv programFolder("ORDAVO_HOME", home.Path().string());
    // The data folder names a subfolder of the temporary home that this test never creates.
    const ScopedEnv seed("ORDAVO_DATA_DIR", (home / "no-seed").string());
    MessageRecorder messages;
    FreeFieldForm form;
    const std::string digits = "3941";
    FilledPage page(form, [&](pagekit::SyntheticPage& p) {
        for (int cell = 0; cell < 4; ++cell)
            p.WriteCharacter(*form.field, cell, pagekit::GlyphImage::Digit(digits[cell] - '0'));
    });
    page.processor.m_formDoc = form.doc.get();
    form.field->m_characterNames = digits;

    CCharSetStore store;
    // Both classifiers share one store. WriteCharSet fills it, and Find and the later reading use
    // it.
    FeatureClassifier secondary(kSecondaryEngine, store), tertiary(kTertiaryEngine, store);
    FieldRequest request = TextBoxRequest(*form.field, form.markX, form.markY);
    request.layout.cells = 4;
    // Mask 6 trains the secondary and the tertiary but not the engine.
    request.engineMask = 6;
    Recognisers recognisers{&icrProcessFieldBmp, &secondary, &tertiary, true};
    RecognizeField(page.processor, recognisers, request);
    RecognizeField(page.processor, recognisers, request); // two samples per cell

    for (const int engine : {kSecondaryEngine, kTertiaryEngine}) {
        std::vector<std::filesystem::path> files;
        // There is one training file per cell, Digits0 to Digits3 with the engine's extension,
        // matching the "Digits" set name used while training.
        for (int cell = 0; cell < 4; ++cell)
            files.push_back(TrainingFolder(engine) /
                            ("Digits" + std::to_string(cell) + std::string(TrainingFileExtension(engine))));
        std::string error;
        ASSERT_TRUE(WriteCharSet(store, engine, "Digits", files, error)) << error;
        // The four distinct digits of "3941" give four classes.
        EXPECT_EQ(store.Find("Digits", engine)->m_classCount, 4);
    }
    EXPECT_TRUE(messages.Messages().empty());

    // The same recognisers now read with the sets just written to the store.
    recognisers.training = false;
    // Each classifier reads the page on its own, 2 for the secondary and 4 for the tertiary, and
    // must recover "3941".
    for (const int engineMask : {2, 4}) {
        request.engineMask = engineMask;
        const FieldReading read = RecognizeField(page.processor, recognisers, request);
        EXPECT_EQ(read.text, digits) << engineMask;
    }
}
