// The dispatch of one character to the recognisers: punctuation routes,
// engine modes and the format letters of formatted fields.
#include <gtest/gtest.h>

#include "fakes.h"
#include "processing/characterrecognition.h"

using namespace processing;

namespace {

// The fake engine is one process-wide instance, so it is reset before and after every test;
// otherwise scripted answers and recorded modes would leak from one test into the next.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override { fakes::Engine::Reset(); }
    void TearDown() override { fakes::Engine::Reset(); }

    // The recognisers point at this fixture's classifiers, so they are valid only while the
    // fixture lives.
    Recognisers Fakes() { return Recognisers{&fakes::Engine::Read, &secondary, &tertiary}; }
    // One mode is recorded per engine call; an empty list means the engine never ran.
    const std::vector<int>& EngineModes() const { return fakes::Engine::Instance().modes; }

    fakes::Classifier secondary, tertiary;
    // A 20 x 20 white cell with one 10 x 10 ink square, so the cell is never blank.
    GlobalHandle cell = fakes::BoxCell(20, 20, {{5, 5, 14, 14}});
};

} // namespace

TEST_F(Dispatch, PunctuationIsOfferedToTheSecondaryFirst)
{
    // runMask, code and engineMask fill the first three fields of the CharacterRequest. askedMask
    // is the mask the secondary must receive, which for punctuation is the run mask with one extra
    // bit set.
    const struct {
        const char* what;
        int runMask, code, engineMask;
        char secondarySays;
        const char *handPrint, *handPrintEntries, *secondaryText;
        int askedMask;
        bool engineRuns;
    } cases[] = {
        {"a point in a floating-point field is settled", 2, 21, 7, '.', ".", "0.80", ".", 2 | 0x80000, false},
        {"a digit goes on to the engine", 2, 21, 7, '7', "9", "0.95", "7", 2 | 0x80000, true},
        {"with the engine alone a sign still comes from the secondary", 2, 1, 1, '-', "-", "0.80", "", 2 | 0x40000,
         false},
        {"a P cell never runs the engine; a miss is a blank", 0x10000, 20, 1, ' ', " ", "1.00", "", 0x10000, false},
        {"e-mail fields offer the e-mail set", 64, 18, 3, '@', "@", "0.80", "@", 64 | 0x20000, false},
        {"phone fields offer points", 32, 19, 3, '.', ".", "0.80", ".", 32 | 0x40000, false},
        {"letters: the secondary reads with the run mask", 32, 0, 3, 'K', "9", "0.95", "K", 32, true},
    };
    for (const auto& c : cases) {
        // All cases share one fixture, so the engine is reset and the secondary rebuilt by hand
        // before each case.
        SetUp();
        secondary = fakes::Classifier{};
        // A blank in the table leaves the secondary unscripted, so it returns an empty answer.
        if (c.secondarySays != ' ')
            secondary.Say(std::string(1, c.secondarySays), 0.8);
        // The engine always reads "9" at 0.95. A hand-print "9" therefore shows the engine's
        // answer was used; anything else came from the secondary or is a blank.
        fakes::Engine::Say("9", "0.95");
        PassReadings r{};
        RecognizeCharacter(Fakes(), cell.get(), nullptr, CharacterRequest{c.runMask, c.code, c.engineMask, 0}, r);
        EXPECT_EQ(r[kHandPrint].text, c.handPrint) << c.what;
        EXPECT_EQ(FieldConfidences(r[kHandPrint]), c.handPrintEntries) << c.what;
        EXPECT_EQ(r[kSecondary].text, c.secondaryText) << c.what;
        // The secondary is called exactly once per character, whether or not its answer settles
        // the character.
        ASSERT_EQ(secondary.masks.size(), 1u) << c.what;
        EXPECT_EQ(secondary.masks[0], c.askedMask) << c.what;
        EXPECT_EQ(!EngineModes().empty(), c.engineRuns) << c.what;
    }
}

TEST_F(Dispatch, EachSelectedRecogniserAnswersOncePerCharacter)
{
    // Tertiary selected: asked with the same set, never settles a character.
    tertiary.Say("-", 0.6);
    // Empty labels make the fake engine report no characters, which the hand-print reading records
    // as a blank with entry 1.00.
    fakes::Engine::Say("", "");
    PassReadings r{};
    RecognizeCharacter(Fakes(), cell.get(), nullptr, CharacterRequest{2, 1, 5, 0}, r);
    EXPECT_EQ(tertiary.masks, std::vector<int>{2 | 0x40000});
    EXPECT_EQ(r[kTertiary].text, "-");
    EXPECT_EQ(r[kHandPrint].text, " ") << "the engine found nothing";
    EXPECT_EQ(FieldConfidences(r[kHandPrint]), "1.00");

    // Letters without the secondary selected: it is not asked.
    const std::size_t asked = secondary.masks.size();
    PassReadings letters{};
    RecognizeCharacter(Fakes(), cell.get(), nullptr, CharacterRequest{32, 0, 1, 0}, letters);
    EXPECT_EQ(secondary.masks.size(), asked);

    // A classifier that is not installed answers blanks.
    PassReadings none{};
    // Null classifier pointers stand for recognisers that are not installed.
    Recognisers engineOnly{&fakes::Engine::Read, nullptr, nullptr};
    RecognizeCharacter(engineOnly, cell.get(), nullptr, CharacterRequest{32, 0, 6, 0}, none);
    EXPECT_EQ(none[kSecondary].text, " ");
    EXPECT_EQ(none[kTertiary].text, " ");
}

TEST_F(Dispatch, TheEngineReadsAlphanumericCellsInItsMixedModes)
{
    const struct {
        int mask, mode;
    } cases[] = {{1024, 0x40}, {2048, 0x80}, {64, 0x40}, {512, 512}, {2, 2}, {16, 16}};
    for (const auto& c : cases) {
        SetUp();
        PassReadings r{};
        RecognizeCharacter(Fakes(), cell.get(), nullptr, CharacterRequest{c.mask, 0, 1, 0}, r);
        // Each mask is read by the engine in exactly one mode: 1024 and 64 map to 0x40 and 2048 to
        // 0x80, while 512, 2 and 16 pass through unchanged.
        EXPECT_EQ(EngineModes(), std::vector<int>{c.mode}) << c.mask;
    }
    // A segment the engine splits in two gives two characters with their entries.
    SetUp();
    // Two labels from one engine call become two characters, each with its own entry.
    fakes::Engine::Say("12", "0.80 0.70");
    PassReadings r{};
    RecognizeCharacter(Fakes(), cell.get(), nullptr, CharacterRequest{1, 1, 1, 0}, r);
    EXPECT_EQ(r[kHandPrint].text, "12");
    EXPECT_EQ(FieldConfidences(r[kHandPrint]), "0.80 0.70");
}

TEST_F(Dispatch, AFormattedFieldIsReadByItsFormatLetters)
{
    // N: a digit; N: a minus sign settled by the secondary; X: read four
    // ways, the digit reading having the best hand-print entry; P: punctuation.
    secondary.Say("4", 0.9).Say("-", 0.7).Say("B", 0.4).Say("8", 0.6).Say("b", 0.4).Say("B", 0.4).Say(".", 0.75);
    // Each classifier's answers are consumed in call order: one each for the two N cells, four for
    // the X cell's four passes and one for P; Z asks for nothing.
    tertiary.Say("4", 0.8).Say("-", 0.5).Say("B", 0.3).Say("8", 0.55).Say("b", 0.3).Say("B", 0.3).Say(".", 0.5);
    // The engine answers five times: once for the first N and once for each X pass. The second N
    // is settled by the secondary and P never reaches the engine, as the modes below show.
    fakes::Engine::Say("4", "0.95");
    fakes::Engine::Say("B", "0.60");
    fakes::Engine::Say("8", "0.90");
    fakes::Engine::Say("b", "0.50");
    fakes::Engine::Say("B", "0.70");
    PassReadings r{};
    const CharacterRequest field{0, 20, 7, 0};
    // The cells are read in order into the same readings, each call appending its characters.
    for (int p = 0; p < 5; ++p)
        RecognizeFormattedCharacter(Fakes(), cell.get(), nullptr, "NNXPZ", p, field, r);

    EXPECT_EQ(secondary.masks, (std::vector<int>{2 | 0x40000, 2 | 0x40000, 64, 2 | 0x40000, 8, 32, 0x10000}));
    EXPECT_EQ(tertiary.masks, secondary.masks);
    EXPECT_EQ(EngineModes(), (std::vector<int>{2, 64, 2, 8, 32}));
    EXPECT_EQ(r[kHandPrint].text, "4-8.") << "Z reads nothing";
    // 0.95 is the engine's digit, 0.70 and 0.75 are the secondary's confidences for the settled
    // '-' and '.', and 0.90 is the X cell's best hand-print entry, from its second pass.
    EXPECT_EQ(FieldConfidences(r[kHandPrint]), "0.95 0.70 0.90 0.75");
    EXPECT_EQ(r[kSecondary].text, "4-8.");
    // The X cell's secondary and tertiary entries, 0.60 and 0.55, come from the second pass, the
    // one whose hand-print reading was chosen.
    EXPECT_EQ(FieldConfidences(r[kSecondary]), "0.90 0.70 0.60 0.75");
    EXPECT_EQ(r[kTertiary].text, "4-8.");
    EXPECT_EQ(FieldConfidences(r[kTertiary]), "0.80 0.50 0.55 0.50");
}

TEST_F(Dispatch, TheLetterCellsReadInTheirSingleCharacterModes)
{
    PassReadings r{};
    for (int p = 0; p < 4; ++p)
        RecognizeFormattedCharacter(Fakes(), cell.get(), nullptr, "mulN", p, CharacterRequest{0, 20, 1, 0}, r);
    // The empty engine script makes all four cells blanks. Each letter is read in its own mode: m
    // in 64, u in 32, l in 8 and N in 2.
    EXPECT_EQ(EngineModes(), (std::vector<int>{64, 32, 8, 2}));
    EXPECT_EQ(r[kHandPrint].text, "    ") << "the engine found nothing in any";
}

TEST_F(Dispatch, AnXCellWithoutTheTertiaryReplacesOnlyTheSelectedReadings)
{
    secondary.Say("B", 0.4).Say("8", 0.6).Say("b", 0.4).Say("B", 0.4);
    fakes::Engine::Say("B", "0.60");
    fakes::Engine::Say("8", "0.90");
    fakes::Engine::Say("b", "0.50");
    fakes::Engine::Say("B", "0.70");
    PassReadings r{};
    // Engine mask 3 leaves the tertiary out: it is never asked, and its reading stays empty rather
    // than holding a blank.
    RecognizeFormattedCharacter(Fakes(), cell.get(), nullptr, "x", 0, CharacterRequest{0, 20, 3, 0}, r);
    EXPECT_EQ(r[kHandPrint].text, "8");
    EXPECT_EQ(r[kSecondary].text, "8");
    EXPECT_TRUE(r[kTertiary].Empty());
    EXPECT_TRUE(tertiary.masks.empty());
}

TEST_F(Dispatch, TrainingModeTrainsTheSelectedClassifiersInsteadOfReading)
{
    Recognisers training = Fakes();
    // With training set, the selected classifiers receive samples instead of being asked to read.
    training.training = true;
    PassReadings r{};
    // The second handle is what the classifiers are trained on, as the sample's image flag shows.
    // The last three request fields supply the field name, cell index and character stored with
    // the sample.
    RecognizeCharacter(training, cell.get(), cell.get(), CharacterRequest{2, 1, 7, 0, "Digits", 3, "7"}, r);
    const fakes::Classifier::Sample seven{true, "Digits", 3, "7"};
    EXPECT_EQ(secondary.trained, std::vector<fakes::Classifier::Sample>{seven});
    EXPECT_EQ(tertiary.trained, std::vector<fakes::Classifier::Sample>{seven});
    // In training no recogniser reads, so no masks or modes are recorded and all readings stay
    // empty.
    EXPECT_TRUE(secondary.masks.empty() && tertiary.masks.empty() && EngineModes().empty()) << "nothing is read";
    EXPECT_TRUE(r[kHandPrint].Empty() && r[kSecondary].Empty() && r[kTertiary].Empty());

    // Only the selected classifiers; an "X" cell of a formatted field once.
    RecognizeFormattedCharacter(training, cell.get(), nullptr, "NX", 1, CharacterRequest{0, 20, 4, 0, "Code", 1, "b"},
                                r);
    // With engine mask 4 only the tertiary is trained. The secondary stays at one sample, while
    // the tertiary gains one without an image, since no second handle was passed, and only one for
    // all four passes of the X cell.
    EXPECT_EQ(secondary.trained.size(), 1u);
    EXPECT_EQ(tertiary.trained.back(), (fakes::Classifier::Sample{false, "Code", 1, "b"}));
    EXPECT_EQ(tertiary.trained.size(), 2u);
}
