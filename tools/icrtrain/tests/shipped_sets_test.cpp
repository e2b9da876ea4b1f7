// The character sets shipped in data/charSets read a small committed sample
// of held-out characters, through the engine's exported functions, at least
// as well as the floors below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "answers.h"
#include "cell.h"
#include "engine_glue.h"
#include "evaluate.h"
#include "icrengine/icr.h"

using namespace icrtrain;

TEST(ShippedSets, ReadTheCommittedSampleAboveTheirFloors)
{
    const std::filesystem::path sets = std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "charSets";
    ASSERT_EQ(icrLoadCharSets(sets.c_str()), 1) << icrGetLastError();
    struct Case {
        const char* folder;
        int mode;
        double floor; // percent
    };
    const Case cases[] = {
        {"digit", 0x002, 93.0},         // npm digits of the held-out fifth
        {"formid", 0x002, 100.0},       // form-ID digits as printed, 200 to 600 dpi
        {"formid-varied", 0x002, 92.0}, // the same with registration and print variation
        {"upper", 0x020, 92.0},         // held-out synthetic letters
        {"lower", 0x008, 90.0},
        {"upper", 0x040, 90.0},         // the mixed set reads both cases
        {"lower", 0x040, 88.0},
    };
    for (const Case& c : cases) {
        const auto folder = std::filesystem::path(ORDAVO_TEST_DATA_DIR) / "shipped" / c.folder;
        std::vector<LabelledImage> images;
        std::string error;
        ASSERT_TRUE(ReadLabelledFolder(folder, images, error)) << error;
        ASSERT_FALSE(images.empty());
        const EvalResult r = Evaluate(images, c.mode == 0x040, [&](const Bitmap& b) {
            GlobalHandle dib = MakeCellDib(b, 300);
            return EngineRecognise(dib.get(), c.mode);
        });
        EXPECT_GE(r.accuracy(), c.floor) << c.folder << " in mode " << c.mode;
    }
    icrUnloadCharSets();
}

// Every label and confidence string the engine gives over the committed
// sample, as the engine that trained these sets gave them (answers.txt,
// written by "icrtrain answers data/charSets"): a faster engine must answer
// alike to the last digit.
TEST(ShippedSets, AnswerTheCommittedSampleAsRecorded)
{
    const std::filesystem::path sets = std::filesystem::path(ORDAVO_SOURCE_DIR) / "data" / "charSets";
    const std::filesystem::path sample = std::filesystem::path(ORDAVO_TEST_DATA_DIR) / "shipped";
    ASSERT_EQ(icrLoadCharSets(sets.c_str()), 1) << icrGetLastError();
    std::string text, error;
    ASSERT_TRUE(RecordAnswers(sample, ShippedSampleCases(), text, error)) << error;
    icrUnloadCharSets();
    std::ifstream in(sample / "answers.txt", std::ios::binary);
    std::stringstream recorded;
    recorded << in.rdbuf();
    std::istringstream got(text), want(recorded.str());
    std::string a, b;
    int line = 0;
    while (std::getline(want, b)) {
        ++line;
        ASSERT_TRUE(std::getline(got, a)) << "no answer for line " << line << ": " << b;
        EXPECT_EQ(a, b) << "line " << line;
    }
    EXPECT_FALSE(std::getline(got, a)) << "more answers than recorded: " << a;
    EXPECT_GT(line, 0);
}
