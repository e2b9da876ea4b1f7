/*
 * Tests the shared helpers directly on small lists and images whose expected values can be checked
 * by hand. They cover error texts and throwing, stable index sorting, median and histogram,
 * set-header setters and image-set allocation. They also cover bit packing, image padding, turning
 * and reducing, line drawing, the Brent minimiser, and pixel searches, slices and row or column
 * copies.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "icrengine/support.h"

using namespace icr;

TEST(EngineErrors, TextsFollowTheFixedFormats)
{
    // A missing message or detail drops that part together with its colon.
    EXPECT_EQ(fatalText("routine", nullptr, nullptr), "ERROR: routine");
    EXPECT_EQ(fatalText("routine", "message", nullptr), "ERROR: routine: message");
    EXPECT_EQ(fatalText("routine", "message", "detail"), "ERROR: routine: message: detail");
    // System errors add the error number and, when it is non-zero, its text in brackets; a null
    // name is left out.
    EXPECT_EQ(systemErrorText("readlistfile", "fopen", "/no/such", ENOENT),
              std::string("ERROR: readlistfile: fopen: /no/such (2; ") + std::strerror(ENOENT) + ")");
    EXPECT_EQ(systemErrorText("readlistfile", "fgets", nullptr, 0), "ERROR: readlistfile: fgets (0)");
    // A fault is thrown, never the end of the process.
    EXPECT_THROW(fatal("r", "m"), EngineError);
    try {
        allocateImage(4, 0);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "ERROR: allocate_image: Invalid dimension: height = 0");
    }
    // More pixels than an int counts is refused before anything is allocated.
    EXPECT_THROW(allocateImage(65535, 65535), EngineError);
}

TEST(IndexSort, OneAndTwoKeysKeepEqualKeysStable)
{
    const std::vector<int> keys{3, 1, 2, 1};
    // Indices come back rather than keys, so the test maps them through keys before comparing.
    const auto up = indexSort(keys, SortAscending);
    const auto down = indexSort(keys, SortDescending);
    std::vector<int> upKeys, downKeys;
    for (int i : up) upKeys.push_back(keys[i]);
    for (int i : down) downKeys.push_back(keys[i]);
    EXPECT_EQ(upKeys, (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(downKeys, (std::vector<int>{3, 2, 1, 1}));

    // Rows then lengths descending, as the run lists are sorted.
    const std::vector<int> rows{2, 1, 2, 1, 0};
    const std::vector<int> lens{5, 7, 9, 3, 4};
    // Row 0 is index 4. Row 1 puts length 7 before 3 (indices 1, 3), and row 2 puts 9 before 5
    // (indices 2, 0).
    EXPECT_EQ(indexSort(rows, SortAscending, lens, SortDescending), (std::vector<int>{4, 1, 3, 2, 0}));
    // A direction of 0 is neither order and throws.
    EXPECT_THROW(indexSort(keys, 0), EngineError);

    // A longer list comes out ordered whatever its shape.
    std::vector<int> many;
    for (int i = 0; i < 500; ++i)
        many.push_back((i * 7919) % 61);
    const auto perm = indexSort(many, SortAscending);
    for (std::size_t i = 1; i < perm.size(); ++i)
        EXPECT_LE(many[perm[i - 1]], many[perm[i]]);
}

TEST(Statistics, MedianAndHistogram)
{
    const std::vector<int> values{4, 1, 3, 2};
    // With an even count the upper of the two middle values is taken: sorted 1, 2, 3, 4 gives 3.
    EXPECT_EQ(intListMedian(values), 3);
    EXPECT_EQ(values, (std::vector<int>{4, 1, 3, 2}));   // the caller's list is left alone
    EXPECT_EQ(intListMedian(std::vector<int>{5}), 5);
    // There is one bin per value from 0 up to the given maximum, so a maximum of 4 makes five
    // bins; a negative value throws.
    EXPECT_EQ(intHistogram(values, 4), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_THROW(intHistogram(std::vector<int>{-1}, 3), EngineError);
}

TEST(SetHeader, FlagSettersAndParent)
{
    SetHead h;
    // Both the character '1' and the number 0 are accepted and stored as text.
    setSigbit(h, '1');
    EXPECT_EQ(h.sigbit, "1");
    setSigbit(h, 0);
    EXPECT_EQ(h.sigbit, "0");
    try {
        setSigbit(h, 2);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "ERROR: set_sigbit: Sigbit must equal 1 (MSB Last) or 0 (MSB First).");
    }
    EXPECT_TRUE(setCompression(h, 6));
    // A refused compression code returns false and leaves the earlier value in place.
    EXPECT_FALSE(setCompression(h, 7));
    EXPECT_EQ(h.compression, "6");
    setParent(h, std::string(70, 'a') + "/" + std::string(30, 'b') + "/tail");
    // The long path keeps only its tail after a slash, dropping the 70-character leading folder.
    EXPECT_EQ(h.parent, std::string(30, 'b') + "/tail");

    // Entries are stacked vertically: three 32 x 32 entries give height 96 and 3072 bytes, and the
    // id is the last part of the name.
    const ImgSet set = allocImgSet("dir/name", 8, 300, 32, 32, 3);
    EXPECT_EQ(set.head.id, "name");
    EXPECT_EQ(set.head.par_x, "32");
    EXPECT_EQ(set.height, 96);
    EXPECT_EQ(set.data.size(), 3u * 32 * 32);
    EXPECT_THROW(allocImgSet("", 8, 0, 32, 0, 1), EngineError);
}

TEST(ImageHelpers, PackingPaddingTurningReducing)
{
    const std::vector<std::uint8_t> bytes{1, 0, 1, 1, 0, 0, 0, 1, 1};
    std::vector<std::uint8_t> bits(2);
    bytes2bits(bytes, bits);
    // Bits are packed most significant first: 1,0,1,1,0,0,0,1 is 0xB1, and the ninth bit leads
    // 0x80 with the rest zero.
    EXPECT_EQ(bits, (std::vector<std::uint8_t>{0xB1, 0x80}));
    std::vector<std::uint8_t> back(9);
    bits2bytes(bits, back);
    EXPECT_EQ(back, bytes);
    try {
        bytes2bits(std::vector<std::uint8_t>{1, 7}, bits);
        FAIL();
    } catch (const EngineError& e) {
        EXPECT_STREQ(e.what(), "bytes2bits: bad value 7");
    }

    Image img = allocateImage(3, 2);
    img.at(0, 0) = 1;
    img.at(2, 1) = 1;
    // Padding to 4 x 3 keeps the image at the top left and fills the new column and row with 9.
    const Image padded = imagePad(img, 4, 3, 9);
    EXPECT_EQ(padded.at(0, 0), 1);
    EXPECT_EQ(padded.at(3, 0), 9);
    EXPECT_EQ(padded.at(0, 2), 9);
    const Image right = turnRight(img);
    EXPECT_EQ(right.width, 2);
    EXPECT_EQ(right.at(1, 0), 1);   // top-left went to the top-right
    const Image again = turnLeft(right);
    EXPECT_EQ(again.pixels, img.pixels);
    // Halving 3 x 2 gives 2 x 1. A block holding any ink is inked, and the odd last column forms a
    // block of its own.
    const Image half = reduceBy(img, 2);
    EXPECT_EQ(half.pixels, (std::vector<std::uint8_t>{1, 1}));
    EXPECT_EQ(firstInkRow(img), 0);
    EXPECT_EQ(lastInkRow(img), 1);
    EXPECT_EQ(firstInkColumn(img, 1), 2);
    EXPECT_EQ(firstInkColumn(allocateImage(2, 2), 0), -1);
}

TEST(LineAndMinimiser, EndPointsIncludedAndParabolaMinimum)
{
    // Both end points are included: six points from x 0 to 5, and five for the vertical line from
    // y 3 to -1.
    const auto pts = bresLine(0, 0, 5, 2);
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_EQ(pts.front(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(pts.back(), (std::pair<int, int>{5, 2}));
    EXPECT_EQ(bresLine(2, 3, 2, -1).size(), 5u);

    double xmin = 0;
    // The bracket's middle point lies below both ends: f(1) = 3.25 against 7.25 at 0 and at 5, and
    // likewise cos 3 against cos 2 and cos 4.
    const double fmin = brent(0.0, 1.0, 5.0, [](double x) { return (x - 2.5) * (x - 2.5) + 1.0; }, 1e-8, &xmin);
    EXPECT_NEAR(xmin, 2.5, 1e-6);
    EXPECT_NEAR(fmin, 1.0, 1e-10);
    EXPECT_NEAR(brent(2.0, 3.0, 4.0, [](double x) { return std::cos(x); }, 1e-8, &xmin), -1.0, 1e-10);
    EXPECT_NEAR(xmin, M_PI, 1e-6);
}

// The skew search: a cost that changes only when a drawn line moves by a
// whole pixel is flat over small steps, and the tolerance is in degrees
// whatever the angle, so the search neither stops on the zero it starts
// from nor a degree short of a larger skew.
TEST(LineAndMinimiser, AnAbsoluteToleranceFindsTheMinimumOfAStaircaseCost)
{
    for (const double skew : {0.5, 3.0, -3.0, 4.0}) {
        double xmin = 0;
        // The cost steps every 1/30 of a unit, yet a tolerance of 0.2 must still land within 0.3
        // of each skew.
        brent(-6.0, 0.0, 6.0, [skew](double x) { return std::floor(std::fabs(x - skew) * 30.0); }, 0.2, &xmin);
        EXPECT_NEAR(xmin, skew, 0.3) << skew;
    }
}

TEST(ImageHelpers, SearchesRunsAndSlices)
{
    Image img = allocateImage(5, 4);
    img.at(3, 1) = 1;
    img.at(1, 3) = 1;
    // Each search returns the coordinate where the value is first met going from the start, or -1
    // if it is never met. A start outside the image, or the value 256, throws.
    EXPECT_EQ(findPixSouth(img, 3, 0, 1), 1);
    EXPECT_EQ(findPixNorth(img, 3, 3, 1), 1);
    EXPECT_EQ(findPixNorth(img, 3, 0, 1), -1);
    EXPECT_EQ(findPixEast(img, 0, 3, 1), 1);
    EXPECT_EQ(findPixWest(img, 4, 1, 1), 3);
    EXPECT_EQ(findPixWest(img, 2, 1, 1), -1);
    EXPECT_THROW(findPixEast(img, 5, 0, 1), EngineError);
    EXPECT_THROW(findPixEast(img, 0, 0, 256), EngineError);

    drawSliceHori(img, 4, 0, 3, 7);
    EXPECT_TRUE(subColumnEq(img, 4, 0, 4, 7));
    EXPECT_FALSE(subRowEq(img, 0, 1, 5, 0));
    EXPECT_TRUE(subRowEq(img, 0, 0, 4, 0));
    EXPECT_THROW(subRowEq(img, 2, 0, 4, 0), EngineError);

    Image other = allocateImage(5, 2);
    copyRow(img, 1, other, 0);
    EXPECT_EQ(other.at(3, 0), 1);
    // copyRow works because both images are 5 wide; copyCol is refused because the heights differ,
    // 4 against 2.
    EXPECT_THROW(copyCol(img, 0, other, 0), EngineError);
}
