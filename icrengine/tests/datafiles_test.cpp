/*
 * Tests reading, checking and writing the three per-set files: a binary basis (.evt), a class map
 * (.set) and MLP weights (.wts). loadCharSet reads all three for one set from a folder and checks
 * that they agree with each other. Its expected results include the prepared forms: projected
 * means, negated sums and a doubled, transposed basis. Each parser also takes bytes or text
 * directly, and each failure is an EngineError whose message the tests match by substring. The
 * writers must round-trip exactly under a comma-decimal global locale. They must also refuse
 * anything the readers would refuse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <locale>

#include "fixtures.h"
#include "icrengine/datafiles.h"

using namespace icr;
using namespace fixtures;

namespace {


// Views the string's bytes as unsigned without copying, so the string must outlive the returned
// span.
std::span<const std::uint8_t> span(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Replaces only the first match. If the text is not found it returns the text unchanged, so a case
// whose pattern does not occur would test the intact tiny file.
std::string replaceLine(std::string text, std::string_view from, std::string_view to)
{
    const auto pos = text.find(from);
    if (pos != std::string::npos)
        text.replace(pos, from.size(), to);
    return text;
}

} // namespace

TEST(CharSetFiles, TinyHandMadeSetLoadsAndIsPrepared)
{
    const auto dir = freshFolder("tinyset");
    writeTinySet(dir, "digit");
    const CharSet set = loadCharSet(SetDigit, dir);

    EXPECT_EQ(set.classMap, "AB");
    EXPECT_EQ(set.net.ninps, 2);
    EXPECT_EQ(set.net.nhids, 2);
    EXPECT_EQ(set.net.nouts, 2);
    EXPECT_EQ(set.net.acfuncHids, Linear);
    EXPECT_EQ(set.net.acfuncOuts, Sigmoid);
    // These are the tiny network's 12 weights in file order. With them the network answers by
    // where a character's ink lies: top or bottom.
    EXPECT_EQ(set.net.weights, (std::vector<float>{4, 0, 0, 4, 0, 0, 4, -4, -4, 4, 0, 0}));

    // Projected means 0.5 x 512 x (1/512); negated sums -1; basis doubled and
    // transposed: row j holds component j of both vectors.
    ASSERT_EQ(set.basis.count, 2);
    EXPECT_FLOAT_EQ(set.basis.klmu[0], 0.5f);
    EXPECT_FLOAT_EQ(set.basis.klmu[1], 0.5f);
    EXPECT_FLOAT_EQ(set.basis.sume[0], -1.0f);
    // Index [j * 2 + k] holds component j of vector k. So [600 * 2 + 1] is component 600 of the
    // second vector.
    EXPECT_FLOAT_EQ(set.basis.basis[0 * 2 + 0], 2.0f / 512);
    EXPECT_FLOAT_EQ(set.basis.basis[0 * 2 + 1], 0.0f);
    EXPECT_FLOAT_EQ(set.basis.basis[600 * 2 + 0], 0.0f);
    EXPECT_FLOAT_EQ(set.basis.basis[600 * 2 + 1], 2.0f / 512);
    std::filesystem::remove_all(dir);
}

TEST(CharSetFiles, ClassMapToleratesCrLfAndMissingLastLineFeed)
{
    EXPECT_EQ(parseClassMap("3\r\na\r\nb\r\nc\r\n", "x.set"), "abc");
    EXPECT_EQ(parseClassMap("3\na\nb\nc", "x.set"), "abc");
    // The first line's count of 2 limits reading to two labels, so the third line is never read.
    EXPECT_EQ(parseClassMap("2\n1\n2\n3\n", "x.set"), "12");   // lines beyond the count are not read
    // The purpose line may name "fitter"; extra text after the last weight is ignored.
    const MlpWeights w = parseWeights(replaceLine(tinyWeights(), "classifier", "fitter") + "junk", "x.wts");
    EXPECT_EQ(w.purpose, "fitter");
    EXPECT_EQ(w.weights.size(), 12u);
}

TEST(CharSetFiles, BrokenFilesAreRefusedWithTheirMessage)
{
    const std::string basis = tinyBasis();
    struct Case {
        const char* name;
        const char* ext;
        std::string content;
        std::string message;
    };
    // The cut points follow the layout the messages imply. An 8-byte header holds the count and
    // the length, then 1024 floats (4096 bytes) of mean, then the deviations and the vectors. A
    // cut at 8 + 4096 + 10 therefore lands inside the deviations.
    const std::string evt = "digit.evt";
    const std::vector<Case> cases = {
        {"empty basis", ".evt", "", "ERROR: read_basis: num evects: fread"},
        {"basis without length", ".evt", basis.substr(0, 6), "ERROR: read_basis: len evects: fread"},
        {"basis cut in the mean", ".evt", basis.substr(0, 100), "ERROR: read_basis: mean: fread"},
        {"basis cut in the deviations", ".evt", basis.substr(0, 8 + 4096 + 10), "ERROR: read_basis: stdv: fread"},
        {"basis cut in the vectors", ".evt", basis.substr(0, basis.size() - 1), "ERROR: read_basis: basis: fread"},
        {"basis longer than its header", ".evt", basis + "xxxx", "file is longer than its header says"},
        {"basis length 1023", ".evt", basisBytes(2, 0.5f, [](int, int) { return 0.0f; }, 1023), "is not 1024"},
        {"no basis vectors", ".evt", basisBytes(0, 0.5f, [](int, int) { return 0.0f; }), "outside 1 to 1024"},
        {"basis holding NaN", ".evt", basisBytes(2, 0.5f, [](int, int j) { return j == 7 ? std::nanf("") : 0.0f; }), "not finite"},
        {"empty class map", ".set", "", "ERROR: readlistfile: fgets"},
        {"class count not a number", ".set", "two\nA\nB\n", "ERROR: readlistfile: sscanf: ac"},
        {"class count zero", ".set", "0\n", "count less then 1"},
        {"too few labels", ".set", "3\nA\nB\n", "EOF unexpected"},
        {"empty label", ".set", "2\nA\n\n", "string length of class not 1"},
        {"label of two bytes", ".set", "2\nAB\nC\n", "string length of class not 1"},
        {"empty weights", ".wts", "", "ERROR: readweights (wts): improper weights file"},
        {"network type", ".wts", replaceLine(tinyWeights(), "mlp", "rbf"), "ERROR: readweights (wts): network_type must be mlp; it is rbf"},
        {"upper-case keyword", ".wts", replaceLine(tinyWeights(), "ninps", "NINPS"), "ERROR: readweights: improper weights file"},
        {"unknown purpose", ".wts", replaceLine(tinyWeights(), "classifier", "sorter"), "improper weights file"},
        {"count not a number", ".wts", replaceLine(tinyWeights(), "nhids 2", "nhids two"), "improper weights file"},
        {"count missing", ".wts", replaceLine(tinyWeights(), "nouts 2", "nouts"), "improper weights file"},
        {"unknown activation", ".wts", replaceLine(tinyWeights(), "acfunc_outs sigmoid", "acfunc_outs tanh"), "improper weights file"},
        {"too many hidden units", ".wts", replaceLine(tinyWeights(), "nhids 2", "nhids 1001"), "nhids, 1001, is > MAX_NHIDS"},
        {"weight missing", ".wts", std::string(tinyWeights()).substr(0, std::string(tinyWeights()).size() - 4), "improper weights file"},
        {"weight not a number", ".wts", replaceLine(tinyWeights(), "4 -4", "4 x"), "improper weights file"},
        {"weight infinite", ".wts", replaceLine(tinyWeights(), "4 -4", "4 1e39"), "improper weights file"},
        {"input count differs from basis", ".wts", replaceLine(tinyWeights(), "ninps 2\n", "ninps 1\n"),
         "Extern C API - Loading Digit Character sets: length of basis vectors not equal to length of input layer"},
        {"class count differs from outputs", ".set", "3\nA\nB\nC\n",
         "Extern C API - Loading Digit Character sets: length of class map not equal to length of output layer"},
    };
    // One folder serves every case. Each pass rewrites the whole tiny set and then overwrites one
    // file, so only that file differs from a set that loads.
    const auto dir = freshFolder("broken");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeTinySet(dir, "digit");
        writeText(dir / (std::string("digit") + c.ext), c.content);
        try {
            loadCharSet(SetDigit, dir);
            ADD_FAILURE() << "loaded";
        } catch (const EngineError& e) {
            // Only a substring is checked, so the prefix naming the routine and path may vary. The
            // two mismatch cases do check the full text naming the set.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A missing file names the routine, the call and the path.
    std::filesystem::remove(dir / "digit.wts");
    try {
        loadCharSet(SetDigit, dir);
        ADD_FAILURE();
    } catch (const EngineError& e) {
        // Opening a file that is not there names the routine, the call and the full path, followed
        // by a parenthesised detail.
        EXPECT_NE(std::string(e.what()).find("ERROR: readweights: fopen for reading: " + (dir / "digit.wts").string() + " (2; "),
                  std::string::npos)
            << e.what();
    }
    std::filesystem::remove_all(dir);
}

namespace {
// A number-punctuation facet whose decimal point is a comma. Installed globally, it would break
// any text writer or reader that formatted floats with the global locale.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};
} // namespace

TEST(CharSetFiles, WritersRoundTripWhateverTheLocale)
{
    // std::locale::global returns the previous global locale, which is restored further down. The
    // locale takes ownership of the new facet.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const auto dir = freshFolder("writers");
    BasisFile b;
    b.count = 3;
    b.mean.assign(1024, 0.25f);
    b.stdv.assign(1024, 1.5f);
    for (int i = 0; i < 3 * 1024; ++i)
        b.vectors.push_back(static_cast<float>(i % 17) / 7.0f - 1.0f);
    writeBasis(dir / "upper.evt", b);
    const BasisFile b2 = readBasis(dir / "upper.evt");
    EXPECT_EQ(b2.count, 3);
    EXPECT_EQ(b2.mean, b.mean);
    EXPECT_EQ(b2.stdv, b.stdv);
    EXPECT_EQ(b2.vectors, b.vectors);

    writeClassMap(dir / "upper.set", "XYZ");
    EXPECT_EQ(readClassMap(dir / "upper.set"), "XYZ");

    MlpWeights w;
    w.ninps = 3;
    w.nhids = 2;
    w.nouts = 3;
    w.acfuncHids = Sinusoid;
    w.acfuncOuts = Linear;
    for (std::size_t i = 0; i < weightCount(3, 2, 3); ++i)
        w.weights.push_back(0.1f * static_cast<float>(i) - 0.7f + 1e-7f);
    writeWeights(dir / "upper.wts", w);
    const MlpWeights w2 = readWeights(dir / "upper.wts");
    EXPECT_EQ(w2.weights, w.weights);
    EXPECT_EQ(w2.acfuncHids, Sinusoid);
    EXPECT_EQ(w2.acfuncOuts, Linear);

    // This set loads because ninps 3 equals the basis count, and nouts 3 equals the three labels.
    const CharSet set = loadCharSet(SetUpper, dir);
    EXPECT_EQ(set.classMap, "XYZ");
    std::locale::global(before);

    // The writers refuse what the loaders would refuse, and leave the old file.
    EXPECT_THROW(writeClassMap(dir / "upper.set", "A\nB"), EngineError);
    EXPECT_EQ(readClassMap(dir / "upper.set"), "XYZ");
    // One weight short of weightCount(3, 2, 3) makes the file unwritable.
    w.weights.pop_back();
    EXPECT_THROW(writeWeights(dir / "upper.wts", w), EngineError);
    // The count now says 2 while the vectors still hold 3 x 1024 values.
    b.count = 2;
    EXPECT_THROW(writeBasis(dir / "upper.evt", b), EngineError);
    EXPECT_THROW(writeBasis(dir / "no/such/folder.evt", b2), EngineError);
    // No leftover upper.set.part file remains after the refused class-map write.
    EXPECT_FALSE(std::filesystem::exists(dir / "upper.set.part"));
    std::filesystem::remove_all(dir);
}

TEST(CharSetFiles, ParsersTakeBytesDirectly)
{
    EXPECT_EQ(parseBasis(span(tinyBasis()), "mem").count, 2);
    // Mode 0x24 maps to the "lower" stem. A check-box mode has no set file, so 0x100 gives
    // nullptr.
    EXPECT_EQ(setFileStem(0x24), std::string("lower"));
    EXPECT_EQ(setFileStem(0x100), nullptr);
}
