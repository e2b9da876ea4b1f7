// The classifiers' line measures and their decisions on records built from
// small drawn images, with every distance worked out by hand.
#include <gtest/gtest.h>

#include "fakes.h"
#include "processing/classifiers.h"
#include "processing/confidence.h"

using namespace processing;

namespace {

GroupMeasures Measure(const GlobalHandle& image, LineFamily family)
{
    const CellImage cell(image.get());
    return MeasureGroup(cell, family);
}

template <class Record>
Record Trained(std::string character, std::initializer_list<const GlobalHandle*> samples)
{
    const CellImage first((*samples.begin())->get());
    Record r = StartRecord<Record>("Field", std::move(character), static_cast<int>(first.Width()),
                                   static_cast<int>(first.Height()));
    for (const GlobalHandle* s : samples)
        AddSample(r, CellImage(s->get()));
    return r;
}

// A store holding one set of each engine under the given name.
struct Sets {
    CCharSetStore store;
    void Put(std::string name, std::vector<CSecondaryCharClass> secondary, std::vector<CTertiaryCharClass> tertiary)
    {
        CCharSet s2;
        s2.m_name = name;
        s2.m_engine = kSecondaryEngine;
        s2.m_classCount = static_cast<int>(secondary.size());
        s2.m_secondaryClasses = std::move(secondary);
        store.Add(std::move(s2));
        CCharSet s4;
        s4.m_name = std::move(name);
        s4.m_engine = kTertiaryEngine;
        s4.m_classCount = static_cast<int>(tertiary.size());
        s4.m_tertiaryClasses = std::move(tertiary);
        store.Add(std::move(s4));
    }
};

std::string Answer(const ClassifierAnswer& a)
{
    return std::string(1, a.character) + " " + FormatConfidence(a.confidence);
}

// Dots at the four corners; two cross strokes; a 1 x 1 ink and background.
const GlobalHandle kCorners = fakes::DrawnCell({"#.#", "...", "#.#"});
const GlobalHandle kBars = fakes::DrawnCell({"###", "...", "###"});
const GlobalHandle kInk = fakes::DrawnCell({"#"});
const GlobalHandle kWhite = fakes::DrawnCell({"."});

} // namespace

TEST(ClassifierFeatures, MeasureRunsAlongEachFamilyOfLines)
{
    // No ink: every line is all background; no ink runs, so the ink mean and
    // the stroke measure are 0 and the background mean is that of the lines.
    const GlobalHandle blank = fakes::BoxCell(4, 5, {});
    const GroupMeasures none = Measure(blank, LineFamily::Rows);
    ASSERT_EQ(none.lines.size(), 5u);
    EXPECT_EQ(none.inkMean, 0);
    EXPECT_EQ(none.stroke, 0);
    EXPECT_EQ(none.whiteMean, 4);
    for (const LineMeasures& m : none.lines) {
        EXPECT_EQ(m.ink, 0);
        EXPECT_EQ(m.runs, 0);
        EXPECT_EQ(m.lead, 4);
        EXPECT_EQ(m.trail, 4);
        EXPECT_EQ(m.white, 4);
        EXPECT_EQ(m.normInk, 0);
    }

    // A bar two pixels wide: each crossed row one run of 2, normalised to 1.
    const GlobalHandle bar = fakes::BoxCell(6, 4, {{2, 0, 3, 3}});
    const GroupMeasures rows = Measure(bar, LineFamily::Rows);
    EXPECT_EQ(rows.inkMean, 2);
    EXPECT_EQ(rows.stroke, 0) << "only gaps of 0 inside the bar";
    EXPECT_EQ(rows.lines[0].runs, 1);
    EXPECT_EQ(rows.lines[0].lead, 2);
    EXPECT_EQ(rows.lines[0].trail, 2);
    EXPECT_DOUBLE_EQ(rows.lines[0].normInk, 1.0);

    // Two strokes three pixels apart on a row: one gap of 3 counts.
    const GlobalHandle two = fakes::DrawnCell({"##...##"});
    const GroupMeasures row = Measure(two, LineFamily::Rows);
    EXPECT_EQ(row.inkMean, 2);
    EXPECT_EQ(row.stroke, 1);
    EXPECT_EQ(row.lines[0].runs, 2);
    EXPECT_EQ(row.inkTotal, 4);
}

TEST(ClassifierFeatures, DiagonalsWalkedBothWaysDifferOnlyInLeadAndTrail)
{
    const GlobalHandle image = fakes::DrawnCell({"#....", ".##..", "...#.", "#...#"});
    const GroupMeasures up = Measure(image, LineFamily::Diagonals);
    const GroupMeasures back = Measure(image, LineFamily::DiagonalsBack);
    ASSERT_EQ(up.lines.size(), 8u);
    ASSERT_EQ(back.lines.size(), 8u);
    const int lengths[] = {1, 2, 3, 4, 4, 3, 2, 1};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(up.lines[i].length, lengths[i]) << i;
        EXPECT_EQ(back.lines[i].length, lengths[i]) << i;
        EXPECT_EQ(up.lines[i].ink, back.lines[i].ink) << i;
        EXPECT_EQ(up.lines[i].runs, back.lines[i].runs) << i;
        EXPECT_EQ(up.lines[i].lead, back.lines[i].trail) << i;
        EXPECT_EQ(up.lines[i].trail, back.lines[i].lead) << i;
    }
    EXPECT_EQ(up.stroke, back.stroke);
    EXPECT_EQ(up.inkTotal, 6);
    // The stored bottom-left pixel is line 0; the top-right one the last.
    EXPECT_EQ(up.lines[0].ink, 1);
    EXPECT_EQ(up.lines[7].ink, 0);
}

TEST(ClassifierSets, TheMaskAndFlagsChooseTheSetsInSearchOrder)
{
    using V = std::vector<std::string_view>;
    const struct {
        int mask, flags;
        V sets;
    } cases[] = {
        {2, 0, {"Digits"}},
        {1 | 0x40000, 2, {"Digits", "Standard Font Digits", "Number Punctuation"}},
        {8, 1, {"Lowercase Letters", "Extended Lowercase Letters"}},
        {32,
         3,
         {"Uppercase Letters", "Extended Uppercase Letters", "Standard Font Uppercase Letters",
          "Standard Font Extended Uppercase Letters"}},
        {1024, 0, {"Lowercase Letters", "Uppercase Letters"}},
        {0x10000, 0, {"Punctuation"}},
        {64 | 0x20000, 0, {"Lowercase Letters", "Uppercase Letters", "Email Punctuation"}},
        {2 | 0x10000 | 0x80000, 0, {"Digits", "Float Punctuation"}},
        {256, 0, {}},
        {8192, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CandidateSetNames(c.mask, c.flags), c.sets) << c.mask << " flags " << c.flags;
}

TEST(Classifiers, AnswerTheNearestRecordWithItsConfidence)
{
    const struct {
        const char* what;
        int engine;
        std::vector<std::pair<std::string, const GlobalHandle*>> records; // in set order
        const GlobalHandle* image;
        int mask;
        const char* answer;
    } cases[] = {
        // The corners lie outside the bars' record: u = 120 + 60 (strokes) +
        // 90 + 90 (rows 0 and 2) + 210 (middle column) = 570.
        {"a single record wins; 0.5 - u / 4000", 2, {{"Q", &kBars}}, &kCorners, 2, "Q 0.36"},
        {"the fitting record wins, the gap to the runner-up adds",
         2,
         {{"Q", &kBars}, {"P", &kCorners}},
         &kCorners,
         2,
         "P 0.55"},
        {"the tertiary weighs the gap by 0.000102 per unit of u",
         4,
         {{"W", &kWhite}, {"I", &kInk}},
         &kWhite,
         2,
         "W 0.52"},
        {"ties go to the earlier record", 2, {{"A", &kCorners}, {"B", &kCorners}}, &kCorners, 2, "A 0.50"},
        {"ties go to the earlier record, the other order",
         2,
         {{"B", &kCorners}, {"A", &kCorners}},
         &kCorners,
         2,
         "B 0.50"},
        {"a case pair as winner and runner-up is sure", 2, {{"a", &kCorners}, {"A", &kBars}}, &kCorners, 2, "a 1.00"},
        {"the tertiary compares a blank image too: u = 2 x 100", 4, {{"I", &kInk}}, &kWhite, 2, "I 0.45"},
        {"the secondary passes a blank image by", 2, {{"I", &kCorners}}, &kWhite, 2, "  1.00"},
        {"no record: a blank", 2, {}, &kCorners, 2, "  1.00"},
        {"no set for the mask: a blank", 2, {{"Q", &kBars}}, &kCorners, 32, "  1.00"},
    };
    for (const auto& c : cases) {
        Sets sets;
        std::vector<CSecondaryCharClass> secondary;
        std::vector<CTertiaryCharClass> tertiary;
        for (const auto& [character, image] : c.records) {
            secondary.push_back(Trained<CSecondaryCharClass>(character, {image}));
            tertiary.push_back(Trained<CTertiaryCharClass>(character, {image}));
        }
        sets.Put("Digits", std::move(secondary), std::move(tertiary));
        const ClassifierAnswer a = c.engine == 2 ? RecognizeSecondary(sets.store, c.image->get(), c.mask, 0)
                                                 : RecognizeTertiary(sets.store, c.image->get(), c.mask, 0);
        EXPECT_EQ(Answer(a), c.answer) << c.what;
    }
}

// A set file may hold any finite measures; records so far off that their
// distances overflow tell nothing apart and are not sure of anything.
TEST(Classifiers, RecordsInfinitelyFarAwayGiveNoConfidence)
{
    auto far = [](auto record) {
        record.m_group1.inkSum[0] = record.m_group1.inkMin[0] = record.m_group1.inkMax[0] = 1e307;
        return record;
    };
    std::vector<CSecondaryCharClass> secondary;
    std::vector<CTertiaryCharClass> tertiary;
    for (const char* character : {"A", "B"}) {
        secondary.push_back(far(Trained<CSecondaryCharClass>(character, {&kCorners})));
        tertiary.push_back(far(Trained<CTertiaryCharClass>(character, {&kCorners})));
    }
    CCharSetStore store;
    store.Add(ReadCharSet(CharSetFileBytes<CSecondaryCharClass>("Digits", 0, secondary), kSecondaryEngine));
    store.Add(ReadCharSet(CharSetFileBytes<CTertiaryCharClass>("Digits", 0, tertiary), kTertiaryEngine));
    EXPECT_EQ(Answer(RecognizeSecondary(store, kCorners.get(), 2, 0)), "A 0.00");
    EXPECT_EQ(Answer(RecognizeTertiary(store, kCorners.get(), 2, 0)), "A 0.00");
}

TEST(Classifiers, RecordsAreComparedWithTheirMeansAndRanges)
{
    const GlobalHandle cross = fakes::DrawnCell({"#.#", ".#.", "#.#"});
    const GlobalHandle tall = fakes::DrawnCell({"#.#", "...", "...", "#.#"});
    for (const int engine : {2, 4}) {
        auto read = [engine](const CCharSetStore& store, const GlobalHandle& image) {
            return Answer(engine == 2 ? RecognizeSecondary(store, image.get(), 1, 0)
                                      : RecognizeTertiary(store, image.get(), 1, 0));
        };
        // Both samples lie inside the ranges of their record: u = 0.
        Sets one;
        one.Put("Digits", {Trained<CSecondaryCharClass>("8", {&kCorners, &cross})},
                {Trained<CTertiaryCharClass>("8", {&kCorners, &cross})});
        EXPECT_EQ(read(one.store, kCorners), "8 0.50") << engine;
        EXPECT_EQ(read(one.store, cross), "8 0.50") << engine;
        // Two samples of the corners compare as their mean, not their sum:
        // both records are at distance 0 and the earlier one wins.
        Sets two;
        two.Put(
            "Digits",
            {Trained<CSecondaryCharClass>("A", {&kCorners, &kCorners}), Trained<CSecondaryCharClass>("B", {&kCorners})},
            {Trained<CTertiaryCharClass>("A", {&kCorners, &kCorners}), Trained<CTertiaryCharClass>("B", {&kCorners})});
        EXPECT_EQ(read(two.store, kCorners), "A 0.50") << engine;
        // A record of another image size is passed by.
        EXPECT_EQ(read(one.store, tall), "  1.00") << engine;
    }
}

TEST(Classifiers, CheckBoxesAreReadByInk)
{
    // 5 % of a 10 x 10 image is 5 pixels; spread over rows and columns so
    // that the secondary's blank test lets the image through.
    auto dots = [](int n) {
        std::vector<fakes::Box> boxes;
        for (int i = 0; i < n; ++i)
            boxes.push_back({2 * i, 2 * i, 2 * i, 2 * i});
        std::vector<std::string> rows(10, std::string(10, '.'));
        for (const auto& b : boxes)
            rows[static_cast<std::size_t>(b.y0)][static_cast<std::size_t>(b.x0)] = '#';
        return fakes::CellFromRows(rows);
    };
    const GlobalHandle five = dots(5), four = dots(4);
    const CCharSetStore none;
    for (const int mask : {256, 512}) {
        EXPECT_EQ(Answer(RecognizeSecondary(none, five.get(), mask, 0)), "1 1.00");
        EXPECT_EQ(Answer(RecognizeSecondary(none, four.get(), mask, 0)), "0 1.00");
        EXPECT_EQ(Answer(RecognizeTertiary(none, five.get(), mask, 0)), "1 1.00");
        EXPECT_EQ(Answer(RecognizeTertiary(none, four.get(), mask, 0)), "0 1.00");
        EXPECT_EQ(Answer(RecognizeSecondary(none, nullptr, mask, 0)), "0 1.00") << "no image: empty";
        EXPECT_EQ(Answer(RecognizeTertiary(none, nullptr, mask, 0)), "0 1.00");
        EXPECT_EQ(Answer(RecognizeSecondary(none, kWhite.get(), mask, 0)), "  1.00") << "blank: no answer";
        EXPECT_EQ(Answer(RecognizeTertiary(none, kWhite.get(), mask, 0)), "0 1.00");
    }
    EXPECT_EQ(Answer(RecognizeSecondary(none, nullptr, 2, 0)), "  1.00");
}
