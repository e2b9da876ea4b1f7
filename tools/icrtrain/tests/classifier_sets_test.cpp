// The trainable classifiers' sets shipped in data/charSets: every set the
// program loads at start-up is there for both classifiers and loads without
// a message, and the sets read the committed sample of held-out characters
// through the program's normalisation, dispatch and vote at least as well as
// the floors below (a little under what they read when they were built),
// the vote's "1.00" being its most reliable confidence.
#include <gtest/gtest.h>

#include <filesystem>

#include "cell.h"
#include "classifier_glue.h"
#include "engine_glue.h"
#include "evaluate.h"
#include "icrengine/icr.h"
#include "processing/charsets.h"
#include "processing/classifiers.h"
#include "platform/services/messagebox.h"

using namespace icrtrain;

namespace {

const std::filesystem::path kSets = std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "charSets";

} // namespace

TEST(ShippedClassifierSets, EverySetTheProgramLoadsIsThereForBothClassifiers)
{
    MessageRecorder messages;
    const ProgramRecognisers program(kSets);
    for (const int engine : {processing::kSecondaryEngine, processing::kTertiaryEngine})
        for (const std::string_view name : processing::kStartupCharSetNames) {
            const processing::CCharSet* set = program.Sets().Find(name, engine);
            ASSERT_NE(set, nullptr) << name << " of engine " << engine;
            EXPECT_GT(set->m_classCount, 0) << name;
            EXPECT_EQ(set->m_flags, processing::CharSetFlags(engine, name)) << name;
        }
    EXPECT_EQ(program.Sets().Sets().size(), 2 * processing::kStartupCharSetNames.size());
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(ShippedClassifierSets, ReadTheCommittedSampleAboveTheirFloors)
{
    ASSERT_EQ(icrLoadCharSets(kSets.c_str()), 1) << icrGetLastError();
    ProgramRecognisers program(kSets);
    struct Case {
        const char* folder;
        int mode;
        int flags;      // 2: a Standard Font field
        double floor[3]; // percent: secondary, tertiary, the vote of all three
    };
    const Case cases[] = {
        {"digit", 0x002, 0, {85, 78, 93}},       // npm digits of the held-out fifth
        {"upper", 0x020, 0, {55, 47, 92}},       // held-out synthetic hand print
        {"lower", 0x008, 0, {52, 42, 90}},
        {"print-digit", 0x002, 2, {90, 88, 96}}, // Liberation faces
    };
    for (const Case& c : cases) {
        std::vector<LabelledImage> images;
        std::string error;
        ASSERT_TRUE(ReadLabelledFolder(std::filesystem::path(ORDAVO_TEST_DATA_DIR) / "shipped" / c.folder, images,
                                       error))
            << error;
        ASSERT_FALSE(images.empty());
        const int engines[] = {2, 4, 7};
        for (int e = 0; e < 3; ++e) {
            const EvalResult r = Evaluate(images, (c.mode & 0xCC0) != 0, [&](const Bitmap& b) {
                const GlobalHandle dib = MakeCellDib(b, 300);
                return program.Read(dib.get(), c.mode, engines[e], c.flags);
            });
            EXPECT_GE(r.accuracy(), c.floor[e]) << c.folder << " with engine mask " << engines[e];
            if (engines[e] != 7)
                continue;
            // What all three agree on ("1.00", level 3) is read best. Level 2
            // holds a few dozen answers of the sample, so one answer of it is
            // within the noise.
            auto share = [&r](int level) {
                return r.levelCount[level] ? static_cast<double>(r.levelCorrect[level]) / r.levelCount[level] : 0.0;
            };
            const double oneOfLevel2 = r.levelCount[2] ? 1.0 / static_cast<double>(r.levelCount[2]) : 0.0;
            EXPECT_GE(share(3) + oneOfLevel2, share(2)) << c.folder;
            EXPECT_GE(share(3), share(1)) << c.folder;
        }
    }
    icrUnloadCharSets();
}
