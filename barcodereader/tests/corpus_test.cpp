// The corpus: one symbol of each symbology drawn by zint (patch codes from
// their width table) on a page at 200 to 600 dpi, turned by 0, 90, 180 and
// 270 degrees, saved as 1-bit Group 4, grey min-is-black and grey
// min-is-white TIFF. Every page must give exactly its symbol: no miss and no
// misread, with every symbol read (parameter 6 on). A patch code has no
// reading direction: turned by 180 or 270 degrees, Type T reads as the code
// its bars then show from left to right or top to bottom, Type III.
#include <gtest/gtest.h>

#include <algorithm>

#include "api_helpers.h"

using namespace stavik_test;
namespace kit = stavik_testkit;

namespace {

struct CorpusCase {
    kit::Sample sample;
    int dpi;
};

std::string Name(const ::testing::TestParamInfo<CorpusCase>& info)
{
    return std::string(kit::TypeName(info.param.sample.symbology)) + "_" + std::to_string(info.param.dpi) + "dpi";
}

std::vector<CorpusCase> AllCases()
{
    std::vector<CorpusCase> cases;
    for (const kit::Sample& s : kit::StandardSamples())
        for (int dpi : {200, 300, 400, 600})
            cases.push_back(CorpusCase{s, dpi});
    return cases;
}

class Corpus : public ::testing::TestWithParam<CorpusCase> {
protected:
    void SetUp() override
    {
        ResetParams();
        SetShort(6, 1);  // read on: a misread anywhere on the page shows
        SetShort(19, 1); // UPC-A
        SetShort(21, 1); // keep check digits
        SetShort(27, 1); // patch codes
    }
    void TearDown() override { ResetParams(); }
};

} // namespace

TEST_P(Corpus, EveryTurnAndFormatReadsExactlyItsSymbol)
{
    const CorpusCase& c = GetParam();
    kit::SymbolSpec spec;
    spec.symbology = c.sample.symbology;
    spec.data = c.sample.data;
    spec.moduleInches = c.sample.moduleInches;
    spec.heightInches = 0.5;
    std::string error;
    const auto elements = kit::EncodeElements(spec, &error);
    ASSERT_FALSE(elements.empty()) << error;
    int units = 0;
    for (int e : elements)
        units += e;
    const double length = units * spec.moduleInches / 2;
    const double side = std::max(length, spec.heightInches) + 1.0;
    auto page = kit::BlankPage(side, side, c.dpi);
    kit::DrawSymbol(page, spec, (side - length) / 2, (side - spec.heightInches) / 2);
    std::vector<kit::GreyPage> turned;
    for (int q = 0; q < 4; ++q)
        turned.push_back(kit::Rotate(page, q));

    TempDir dir(std::string("corpus_") + kit::TypeName(c.sample.symbology) + std::to_string(c.dpi));
    const struct {
        const char* name;
        kit::TiffOptions options;
    } formats[] = {
        {"1-bit", kit::TiffOptions{true, true, 0, true}},
        {"grey min-is-black", kit::TiffOptions{false, false, 0, true}},
        {"grey min-is-white", kit::TiffOptions{false, true, 0, true}},
    };
    for (const auto& f : formats) {
        const std::string path = dir / (std::string(f.name) + ".tif");
        ASSERT_TRUE(kit::WriteTiff(path, turned, f.options));
        for (int q = 0; q < 4; ++q) {
            SetShort(13, q + 1);
            const Read read = ReadFile(path);
            ASSERT_EQ(read.count, 1) << f.name << ", " << 90 * q << " degrees: " << ::testing::PrintToString(read.texts);
            const char* expected = q >= 2 && c.sample.turnedText ? c.sample.turnedText : c.sample.text;
            EXPECT_EQ(read.texts[0], expected) << f.name << ", " << 90 * q << " degrees";
            EXPECT_EQ(read.types[0], kit::TypeName(c.sample.symbology)) << f.name << ", " << 90 * q << " degrees";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stavik, Corpus, ::testing::ValuesIn(AllCases()), Name);
