// The readers of each symbology on run lists made from their element tables
// (zint's encodings, and hand-made symbols for the cases zint does not make).
#include <gtest/gtest.h>

#include <array>

#include "code128.h"
#include "eanupc.h"
#include "merge.h"
#include "runs_helpers.h"
#include "scanner.h"
#include "session.h"
#include "testkit/symbolpage.h"

using namespace stavik;
using namespace stavik_test;
namespace kit = stavik_testkit;

namespace {

struct StavikReaders : ::testing::Test {
    Params params;
    DebugLog log;
    RecordingSink sink;
    ReaderContext Context() { return ReaderContext{params, log, sink}; }

    std::vector<int> Zint(kit::Symbology s, const std::string& data)
    {
        kit::SymbolSpec spec;
        spec.symbology = s;
        spec.data = data;
        std::string error;
        auto e = kit::EncodeElements(spec, &error);
        EXPECT_FALSE(e.empty()) << error;
        return e;
    }
};

// Code 128 elements in half modules for a list of values (the stop is added).
std::vector<int> Code128Elements(const std::vector<int>& values)
{
    std::vector<int> e;
    for (int v : values)
        for (int w : kCode128Patterns[static_cast<std::size_t>(v)])
            if (w)
                e.push_back(2 * w);
    for (int w : kCode128Patterns[106])
        e.push_back(2 * w);
    return e;
}

std::vector<int> WithCheck(std::vector<int> values)
{
    long sum = values[0];
    for (std::size_t k = 1; k < values.size(); ++k)
        sum += values[k] * static_cast<long>(k);
    values.push_back(static_cast<int>(sum % 103));
    return values;
}

} // namespace

TEST_F(StavikReaders, Code39StartStopModeDropsTheStarsAndOtherModeKeepsThem)
{
    const auto runs = RunsOf(Zint(kit::Symbology::Code39, "CODE"), 2);
    auto reader = MakeCode39Reader(Context());
    EXPECT_TRUE(DecodeAt(*reader, runs));
    params.code39StartStop = 0;
    auto plain = MakeCode39Reader(Context());
    EXPECT_TRUE(DecodeAt(*plain, runs));
    ASSERT_EQ(sink.hits.size(), 2u);
    EXPECT_EQ(sink.hits[0].text, "CODE");
    EXPECT_EQ(sink.hits[0].type, "CODE39");
    EXPECT_EQ(sink.hits[1].text, "*CODE*");
}

TEST_F(StavikReaders, Code39WithoutStartStopModeReadsASymbolAlikeFromEitherEnd)
{
    // Every Code 39 pattern read backwards is another character, so each
    // list has two readings: the one framed by stars wins (an upside-down
    // symbol reads as printed), else the one from the page's left end.
    params.code39StartStop = 0;
    auto reader = MakeCode39Reader(Context());
    const auto framed = RunsOf(Zint(kit::Symbology::Code39, "CODE39"), 2);
    auto inner = Zint(kit::Symbology::Code39, "CODE39");
    inner.erase(inner.end() - 10, inner.end()); // the stop character and the gap before it
    inner.erase(inner.begin(), inner.begin() + 10); // the start character and its gap
    const auto bare = RunsOf(inner, 2);
    const struct {
        const char* name;
        std::vector<int> runs;
        bool reversedRow;
        const char* text;
    } cases[] = {
        {"left to right", framed, false, "*CODE39*"},
        {"right to left", Reversed(framed), true, "*CODE39*"},
        {"upside down, left to right", Reversed(framed), false, "*CODE39*"},
        {"upside down, right to left", framed, true, "*CODE39*"},
        {"no stars, left to right", bare, false, "CODE39"},
        {"no stars, right to left", Reversed(bare), true, "CODE39"},
    };
    for (const auto& c : cases) {
        sink.hits.clear();
        const int m = static_cast<int>(c.runs.size()) % 2 == 1 ? static_cast<int>(c.runs.size()) - 1 : static_cast<int>(c.runs.size());
        EXPECT_TRUE(reader->Decode(RunRow{7, c.runs.data(), m, 15, c.reversedRow}, 1, c.runs[0])) << c.name;
        ASSERT_EQ(sink.hits.size(), 1u) << c.name;
        EXPECT_EQ(sink.hits[0].text, c.text) << c.name;
    }
}

TEST_F(StavikReaders, Code39StartWithWideElementsFiveTimesNarrowIsRejected)
{
    auto elements = Zint(kit::Symbology::Code39, "CODE");
    // Wide elements are 2 modules (4 units) in zint's encoding: make them 5 narrow.
    for (int& e : elements)
        if (e == 4)
            e = 10;
    auto reader = MakeCode39Reader(Context());
    EXPECT_FALSE(DecodeAt(*reader, RunsOf(elements, 2)));
    EXPECT_TRUE(sink.hits.empty());
}

TEST_F(StavikReaders, Code39WithoutQuietZoneAfterIsFoundButNotRecorded)
{
    auto runs = RunsOf(Zint(kit::Symbology::Code39, "AB"), 2);
    runs.back() = 4;
    runs.push_back(4); // another bar right after the symbol
    runs.push_back(40);
    auto reader = MakeCode39Reader(Context());
    EXPECT_TRUE(DecodeAt(*reader, runs));
    EXPECT_TRUE(sink.hits.empty());
}

TEST_F(StavikReaders, Ean13KeepsOrStripsItsCheckDigitAndReadsReversed)
{
    const auto runs = RunsOf(Zint(kit::Symbology::Ean13, "400638133393"), 2);
    auto reader = MakeEanUpcReader(Context(), EanMode::Ean13);
    EXPECT_TRUE(DecodeAt(*reader, runs));
    params.keepCheckDigit = 1;
    EXPECT_TRUE(DecodeAt(*reader, runs));
    EXPECT_TRUE(DecodeAt(*reader, Reversed(runs)));
    ASSERT_EQ(sink.hits.size(), 3u);
    EXPECT_EQ(sink.hits[0].text, "400638133393");
    EXPECT_EQ(sink.hits[1].text, "4006381333931");
    EXPECT_EQ(sink.hits[2].text, "4006381333931");
    EXPECT_EQ(sink.hits[0].type, "EAN13");
    // End x covers the symbol through the end guard.
    EXPECT_EQ(sink.hits[0].x1 - sink.hits[0].x0, 95 * 4);
}

TEST_F(StavikReaders, Ean13DigitsOutsideTheirFixedSetAreNotRead)
{
    // A line or specks across a symbol can make a digit read as another
    // digit of the other set; with a second digit changed as well the check
    // sum may still hold. Once the reading direction is settled, the first
    // digit read and all of the right half are in set L, so such a row is
    // no symbol, read forwards or backwards.
    using Widths = std::array<int, 4>;
    const struct {
        int at1;
        Widths w1; // modules of the digit read at at1 (0 to 11)
        int at2;
        Widths w2;
        const char* wrong; // what the changed row would be taken for
    } cases[] = {
        {9, {4, 1, 1, 1}, 10, {1, 1, 3, 2}, "4006381333641"}, // G6 and L4 for 9 and 3
        {0, {1, 2, 2, 2}, 11, {1, 2, 1, 3}, "4106381333938"}, // G1 and L8 for 0 and 1
    };
    params.keepCheckDigit = 1;
    auto reader = MakeEanUpcReader(Context(), EanMode::Ean13);
    for (const auto& c : cases) {
        auto elements = Zint(kit::Symbology::Ean13, "400638133393");
        ASSERT_EQ(elements.size(), 59u);
        auto put = [&](int at, const Widths& w) {
            const int first = at < 6 ? 3 + 4 * at : 32 + 4 * (at - 6);
            for (int k = 0; k < 4; ++k)
                elements[static_cast<std::size_t>(first + k)] = 2 * w[static_cast<std::size_t>(k)];
        };
        put(c.at1, c.w1);
        put(c.at2, c.w2);
        const auto runs = RunsOf(elements, 2);
        sink.hits.clear();
        EXPECT_FALSE(DecodeAt(*reader, runs)) << c.wrong;
        EXPECT_FALSE(DecodeAt(*reader, Reversed(runs))) << c.wrong;
        for (const Hit& h : sink.hits)
            ADD_FAILURE() << "read " << h.text << " for " << c.wrong;
    }
}

TEST_F(StavikReaders, UpcANamingFollowsParameters17And19)
{
    const auto upc = RunsOf(Zint(kit::Symbology::UpcA, "01234567890"), 2);
    const auto ean = RunsOf(Zint(kit::Symbology::Ean13, "400638133393"), 2);
    params.upca = 1;
    auto reader = MakeEanUpcReader(Context(), EanMode::Ean13);
    EXPECT_TRUE(DecodeAt(*reader, upc));
    ASSERT_EQ(sink.hits.size(), 1u);
    EXPECT_EQ(sink.hits[0].type, "UPCA");
    EXPECT_EQ(sink.hits[0].text, "01234567890");
    params.ean13 = 0;
    EXPECT_FALSE(DecodeAt(*reader, ean));
    EXPECT_EQ(sink.hits.size(), 1u);
}

TEST_F(StavikReaders, UpcEExpandsToTheUpcAFormWithItsParityCheckDigit)
{
    const auto runs = RunsOf(Zint(kit::Symbology::UpcE, "0425261"), 2);
    auto reader = MakeEanUpcReader(Context(), EanMode::UpcE);
    params.keepCheckDigit = 1;
    EXPECT_TRUE(DecodeAt(*reader, runs));
    params.keepCheckDigit = 0;
    EXPECT_TRUE(DecodeAt(*reader, runs));
    ASSERT_EQ(sink.hits.size(), 2u);
    EXPECT_EQ(sink.hits[0].text, "042100005264");
    EXPECT_EQ(sink.hits[1].text, "04210000526");
    EXPECT_EQ(sink.hits[0].type, "UPCE");
}

TEST_F(StavikReaders, UpcEReaderTakesNoEan13Symbol)
{
    // The first half of this EAN-13 symbol, read backwards with its sets
    // swapped, passes as a UPC-E symbol; a UPC-E symbol itself never needs
    // that reading, since its end guard cannot pass for its start guard.
    const auto runs = RunsOf(Zint(kit::Symbology::Ean13, "656789012345"), 2);
    params.ean13 = 0;
    auto reader = MakeEanUpcReader(Context(), EanMode::UpcE);
    EXPECT_FALSE(DecodeAt(*reader, runs));
    EXPECT_FALSE(DecodeAt(*reader, Reversed(runs)));
    EXPECT_TRUE(sink.hits.empty()) << sink.hits[0].text;
}

TEST(StavikEanRules, UpcEExpansionByLastDigit)
{
    struct Case {
        int digits[6];
        int check;
        const char* text;
    } cases[] = {
        {{4, 2, 5, 2, 6, 1}, 4, "042100005264"},
        {{1, 2, 3, 4, 5, 3}, -1, "012300000451"},
        {{1, 2, 3, 4, 5, 4}, -1, "012340000053"},
        {{1, 2, 3, 4, 5, 6}, -1, "012345000065"},
    };
    static const int kParity[10] = {0b000111, 0b001011, 0b001101, 0b001110, 0b010011,
                                    0b011001, 0b011100, 0b010101, 0b010110, 0b011010};
    for (const Case& c : cases) {
        const int check = c.text[11] - '0';
        EanDigit d[6];
        for (int k = 0; k < 6; ++k)
            d[k] = EanDigit{c.digits[k], !((kParity[check] >> (5 - k)) & 1)};
        std::string text;
        EXPECT_TRUE(ExpandUpcE(d, text)) << c.text;
        EXPECT_EQ(text, c.text);
        d[0].g = !d[0].g; // another parity pattern: no valid symbol
        EXPECT_FALSE(ExpandUpcE(d, text)) << c.text;
    }
}

TEST_F(StavikReaders, Ean8KeepsItsEighthDigitWhateverParameter21Says)
{
    const auto runs = RunsOf(Zint(kit::Symbology::Ean8, "1234567"), 2);
    auto reader = MakeEanUpcReader(Context(), EanMode::Ean8);
    for (int keep : {0, 1}) {
        params.keepCheckDigit = static_cast<std::int16_t>(keep);
        EXPECT_TRUE(DecodeAt(*reader, runs));
        EXPECT_TRUE(DecodeAt(*reader, Reversed(runs)));
    }
    ASSERT_EQ(sink.hits.size(), 4u);
    for (const Hit& h : sink.hits) {
        EXPECT_EQ(h.text, "12345670");
        EXPECT_EQ(h.type, "EAN8");
    }
}

TEST_F(StavikReaders, Code128ReadsZintSymbolsOfEveryCodeSet)
{
    auto reader = MakeCode128Reader(Context());
    for (const char* data : {"Stavik-128 ok", "1234567890", "AB12345678cd", "x"}) {
        sink.hits.clear();
        EXPECT_TRUE(DecodeAt(*reader, RunsOf(Zint(kit::Symbology::Code128, data), 2))) << data;
        ASSERT_EQ(sink.hits.size(), 1u) << data;
        EXPECT_EQ(sink.hits[0].text, data);
        EXPECT_EQ(sink.hits[0].type, "CODE128");
    }
}

TEST_F(StavikReaders, Code128ShiftTakesOnlyTheNextCharacterFromTheOtherSet)
{
    // Set B: "B", shift, value 65 (a control character in set A: a blank),
    // value 65 again (back in set B: "a").
    const auto runs = RunsOf(Code128Elements(WithCheck({104, 34, 98, 65, 65})), 2);
    auto reader = MakeCode128Reader(Context());
    EXPECT_TRUE(DecodeAt(*reader, runs));
    ASSERT_EQ(sink.hits.size(), 1u);
    EXPECT_EQ(sink.hits[0].text, "B a");
}

TEST_F(StavikReaders, Code128Fnc1InSetCBecomesABlankAndABadCheckIsRefused)
{
    const auto values = WithCheck({105, 12, 102, 34});
    auto reader = MakeCode128Reader(Context());
    EXPECT_TRUE(DecodeAt(*reader, RunsOf(Code128Elements(values), 2)));
    ASSERT_EQ(sink.hits.size(), 1u);
    EXPECT_EQ(sink.hits[0].text, "12 34");
    auto wrong = values;
    wrong.back() = (wrong.back() + 1) % 103;
    EXPECT_FALSE(DecodeAt(*reader, RunsOf(Code128Elements(wrong), 2)));
    EXPECT_EQ(sink.hits.size(), 1u);
}

TEST(StavikCode128Table, EveryValueHasElevenModulesWithAnEvenBarSumAndIsUnique)
{
    for (int v = 0; v < 106; ++v) {
        const auto& p = kCode128Patterns[static_cast<std::size_t>(v)];
        EXPECT_EQ(p[0] + p[1] + p[2] + p[3] + p[4] + p[5], 11) << v;
        EXPECT_EQ((p[0] + p[2] + p[4]) % 2, 0) << v;
        for (int u = 0; u < v; ++u)
            EXPECT_NE(kCode128Patterns[static_cast<std::size_t>(u)], p) << u << " " << v;
    }
}

TEST_F(StavikReaders, InterleavedTwoOfFiveRecordsButNeverReportsAFind)
{
    auto reader = MakeItfReader(Context());
    EXPECT_FALSE(DecodeAt(*reader, RunsOf(Zint(kit::Symbology::Itf, "12345678"), 2)));
    ASSERT_EQ(sink.hits.size(), 1u);
    EXPECT_EQ(sink.hits[0].text, "12345678");
    EXPECT_EQ(sink.hits[0].type, "CODE25");
}

TEST_F(StavikReaders, InterleavedTwoOfFiveWithAnOddNumberOfDigitsIsNotRead)
{
    // zint pads an odd number with a leading 0; take the pairs' elements of
    // "012345" and drop the last digit's spaces by cutting the symbol after
    // five digits' bars: the reader then finds no valid stop.
    auto elements = Zint(kit::Symbology::Itf, "123456");
    // start (4) + 3 pairs (30) + stop (3); remove the last pair's space digit
    // by turning every space of the last pair narrow.
    for (std::size_t k = 4 + 20 + 1; k < 4 + 30; k += 2)
        elements[k] = 2;
    auto reader = MakeItfReader(Context());
    EXPECT_FALSE(DecodeAt(*reader, RunsOf(elements, 2)));
    EXPECT_TRUE(sink.hits.empty());
}

TEST_F(StavikReaders, InterleavedTwoOfFiveNeedsFiveNarrowWidthsOfWhiteAfterTheStop)
{
    // "12345678" with its third pair spoiled into a wide bar, a narrow
    // space and a narrow bar (a stop pattern) and then a space of three
    // narrow widths: 18 pixels, above the 15-pixel quiet zone but part of
    // the symbol, so "1234" is no read. The bars after the false stop make
    // no digit, so the reader stops there.
    auto elements = Zint(kit::Symbology::Itf, "12345678");
    ASSERT_EQ(elements.size(), 47u);
    const int n = elements[0];
    const int pair3 = 4 + 2 * 10;
    for (int k = 0; k < 10; ++k)
        elements[static_cast<std::size_t>(pair3 + k)] = n;
    elements[static_cast<std::size_t>(pair3)] = 3 * n;
    elements[static_cast<std::size_t>(pair3 + 3)] = 3 * n;
    auto reader = MakeItfReader(Context());
    DecodeAt(*reader, RunsOf(elements, 3));
    for (const Hit& h : sink.hits)
        ADD_FAILURE() << "read " << h.text;
    // Five narrow widths of white after the real stop, then a bar, still
    // end a symbol.
    sink.hits.clear();
    auto clean = RunsOf(Zint(kit::Symbology::Itf, "12345678"), 3, 5 * 3 * n);
    clean.insert(clean.end(), {3 * n, 40});
    DecodeAt(*reader, clean);
    ASSERT_EQ(sink.hits.size(), 1u);
    EXPECT_EQ(sink.hits[0].text, "12345678");
}

TEST_F(StavikReaders, PatchCodesAreNamedByTheirWideBars)
{
    params.patch = 1;
    auto reader = MakePatchReader(Context());
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"I", "Type I"}, {"II", "Type II"}, {"III", "Type III"}, {"IV", "Type IV"}, {"VI", "Type VI"}, {"T", "Type T"}};
    for (const auto& c : cases) {
        kit::SymbolSpec spec;
        spec.symbology = kit::Symbology::Patch;
        spec.data = c.name;
        sink.hits.clear();
        EXPECT_FALSE(DecodeAt(*reader, RunsOf(kit::EncodeElements(spec), 4, 100)));
        ASSERT_EQ(sink.hits.size(), 1u) << c.name;
        EXPECT_EQ(sink.hits[0].text, c.text);
        EXPECT_EQ(sink.hits[0].type, "PATCH");
    }
    // Read backwards, the bars show another code: it is named as seen.
    sink.hits.clear();
    kit::SymbolSpec t;
    t.symbology = kit::Symbology::Patch;
    t.data = "T";
    const auto runs = Reversed(RunsOf(kit::EncodeElements(t), 4, 100));
    const int m = static_cast<int>(runs.size()) - 1;
    reader->Decode(RunRow{7, runs.data(), m, 15, true}, 1, runs[0]);
    ASSERT_EQ(sink.hits.size(), 1u);
    EXPECT_EQ(sink.hits[0].text, "Type T");
    reader->Decode(RunRow{7, runs.data(), m, 15, false}, 1, runs[0]);
    EXPECT_EQ(sink.hits[1].text, "Type III");
    sink.hits.clear();
    // Wide first space: not a patch code.
    EXPECT_FALSE(DecodeAt(*reader, RunsOf({5, 5, 2, 2, 5, 2, 2}, 4, 100)));
    EXPECT_TRUE(sink.hits.empty());
}

TEST_F(StavikReaders, PatchCodesNeedFiveNarrowWidthsOfWhiteOnEitherSide)
{
    // Narrow elements of 8 pixels: 40 pixels of white before and after the
    // code, well above the 15-pixel quiet zone; the row's edges stand in.
    params.patch = 1;
    auto reader = MakePatchReader(Context());
    kit::SymbolSpec spec;
    spec.symbology = kit::Symbology::Patch;
    spec.data = "IV";
    const auto code = kit::EncodeElements(spec);
    const struct {
        int before, after;
        bool read;
    } cases[] = {{40, 40, true}, {39, 40, false}, {40, 39, false}, {20, 100, false}, {100, 20, false}};
    for (const auto& c : cases) {
        // A bar, the white before, the code, the white after, a bar, the row's end.
        std::vector<int> runs{20, 8, c.before};
        for (int e : code)
            runs.push_back(4 * e);
        runs.insert(runs.end(), {c.after, 8, 20});
        sink.hits.clear();
        reader->Decode(RunRow{7, runs.data(), static_cast<int>(runs.size()) - 1, 15}, 3, 28 + c.before);
        EXPECT_EQ(sink.hits.size(), c.read ? 1u : 0u) << c.before << " before, " << c.after << " after";
    }
    sink.hits.clear();
    EXPECT_FALSE(DecodeAt(*reader, RunsOf(code, 4, 2)));
    EXPECT_EQ(sink.hits.size(), 1u);
}

TEST_F(StavikReaders, InnerSpacesThatPassForAQuietZoneStartNoShortenedRead)
{
    // "Second": its start character ends in a four-module space (16 pixels
    // here, above the 15-pixel quiet zone), and "econd" read from the next
    // character would pass the check symbol.
    Session s;
    s.params.hitsNeeded = 1;
    SessionSink session(s);
    const ReaderContext c{s.params, s.log, session};
    std::vector<std::unique_ptr<RowReader>> readers;
    readers.push_back(MakeCode128Reader(c));
    s.params.multiple = 1;
    auto runs = RunsOf(Zint(kit::Symbology::Code128, "Second"), 2);
    EXPECT_TRUE(DecodeRuns(s, readers, 5, runs.data(), static_cast<int>(runs.size()), 15));
    ASSERT_EQ(s.tables.candidateCount, 1);
    EXPECT_STREQ(s.tables.candidates[0].text.get(), "Second");
}

TEST_F(StavikReaders, ASymbolThatBeginsAtTheLeftEdgeOfTheRowIsRead)
{
    // A bitmap cut close round the symbol: the row starts with none or a
    // little white before the start character, and the edge stands for the
    // rest of the white it needs. Modules are 6 pixels, so the widest lead
    // here is half of the five modules a start inside the row needs. The
    // whole row is scanned: the symbol is read once and nothing else is.
    const struct {
        kit::Symbology symbology;
        std::unique_ptr<RowReader> (*make)(const ReaderContext&);
        const char* data;
    } cases[] = {
        {kit::Symbology::Code128, MakeCode128Reader, "Edge 128"},
        {kit::Symbology::Itf, MakeItfReader, "12345678"},
    };
    Session s;
    s.params.multiple = 1;
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<RowReader>> readers;
        readers.push_back(c.make(Context()));
        auto runs = RunsOf(Zint(c.symbology, c.data), 3);
        for (int lead : {0, 1, 3, 15}) {
            sink.hits.clear();
            runs.front() = lead;
            DecodeRuns(s, readers, 5, runs.data(), static_cast<int>(runs.size()), 15);
            ASSERT_EQ(sink.hits.size(), 1u) << c.data << " after " << lead;
            EXPECT_EQ(sink.hits[0].text, c.data) << lead;
            EXPECT_EQ(sink.hits[0].x0, lead);
        }
    }
}
