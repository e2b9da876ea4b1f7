// The training-data side of the trainer: image files, the cell as the page
// reader cleans it, glyph sources and the seeded sample generator.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>

#include "bitmap.h"
#include "cell.h"
#include "gendata.h"
#include "imaging/page/formimageprocessor.h"
#include "mnist.h"
#include "platform/dib.h"
#include "render.h"

using namespace icrtrain;

namespace {

// Builds a bitmap from text rows given top row first: '#' becomes ink 1 and any other character 0.
// Width comes from the first row and height from the row count, so every row has to be as long as
// the first.
Bitmap FromRows(const std::vector<std::string>& rows)
{
    Bitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.at(x, y) = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
    return b;
}

} // namespace

TEST(Pbm, RawImagesRoundTripAsOneStream)
{
    const Bitmap a = FromRows({"#.........#", "..##.......", "#.........#"}); // 11 wide: padding bits
    const Bitmap b = FromRows({"##", ".#"});
    // At 11 pixels wide, each raw row of the first image takes two bytes with five padding bits.
    // The reader has to skip those per row and stop each image at its own end before reading the
    // next header from the same stream.
    std::stringstream s;
    WritePbm(s, a);
    WritePbm(s, b);
    std::vector<Bitmap> read;
    std::string error;
    ASSERT_TRUE(ReadPbmStream(s, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].ink, a.ink);
    EXPECT_EQ(read[1].ink, b.ink);
}

TEST(Pbm, PlainFormWithCommentsAndFaults)
{
    std::vector<Bitmap> read;
    std::string error;
    std::istringstream plain("P1\n# a comment\n3 2\n1 0 1\n0 1 0\n");
    ASSERT_TRUE(ReadPbmStream(plain, read, error)) << error;
    // Ink is stored row by row, top row first: the plain rows 1 0 1 and 0 1 0 give these six
    // values, and the comment line is passed over.
    EXPECT_EQ(read[0].ink, (std::vector<std::uint8_t>{1, 0, 1, 0, 1, 0}));

    // An empty pack (as a full disk leaves one) holds no image: never read as no samples.
    for (const char* bad :
         {"P5\n2 2\n", "P4\n0 3\n", "P4\n8 2\n\xff", "P1\n2 2\n1 0 1\n", "", "\n# only a comment\n"}) {
        // Each input fails on its own fault: a P5 greymap header, a zero width, a raw 8 x 2 image
        // holding one of its two bytes, a plain 2 x 2 image with three of its four values, nothing
        // at all, and a comment with no header. Each refusal has to come with a message.
        std::istringstream in(bad);
        std::vector<Bitmap> out;
        error.clear();
        EXPECT_FALSE(ReadPbmStream(in, out, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// A pack file is whole or its writer fails, naming the file and the reason:
// a full disk often shows only when the last buffered bytes go out.
TEST(Pbm, AFileIsWrittenWholeOrFailsSayingWhy)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "icrtrain_pbmfile_test";
    fs::remove_all(root);
    fs::create_directories(root);
    const std::vector<Bitmap> images{FromRows({"#.", ".#"}), FromRows({"###"})};
    std::string error;
    ASSERT_TRUE(WritePbmFile(root / "pack.pbm", images, error)) << error;
    std::ifstream in(root / "pack.pbm", std::ios::binary);
    std::vector<Bitmap> read;
    ASSERT_TRUE(ReadPbmStream(in, read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].ink, images[1].ink);

    struct Case {
        fs::path path;
        const char* reason;
    };
    // /dev/full opens but fails every write for want of space, so that fault shows only while
    // writing, whereas a missing parent folder fails at open. In both cases the message is the
    // path, a colon and a space, then the system's text for the error.
    for (const Case& c : {Case{"/dev/full", "No space left on device"},
                          Case{root / "missing" / "pack.pbm", "No such file or directory"}}) {
        error.clear();
        EXPECT_FALSE(WritePbmFile(c.path, images, error)) << c.path;
        EXPECT_EQ(error, c.path.string() + ": " + c.reason);
    }
    fs::remove_all(root);
}

TEST(LabelledFolder, ReadsOneSubFolderPerLabelAndSkipsOthers)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / "icrtrain_folder_test";
    fs::remove_all(root);
    // Only 7 and a end up as labels: notes holds a readable image yet adds nothing, as the count
    // of four below shows.
    fs::create_directories(root / "7");
    fs::create_directories(root / "a");
    fs::create_directories(root / "notes");
    {
        // The block closes f at its end, so the two-image pack is complete on disk before the
        // folder is read.
        std::ofstream f(root / "7" / "pack.pbm", std::ios::binary);
        WritePbm(f, FromRows({"#."}));
        WritePbm(f, FromRows({".#"}));
        std::ofstream(root / "a" / "x.pbm", std::ios::binary) << "P1 1 1 1";
        std::ofstream(root / "a" / "readme.txt") << "skipped";
        std::ofstream(root / "notes" / "y.pbm") << "P1 1 1 0";
    }
    {
        // A grey PNG with an alpha channel: dark and opaque is ink, transparent is white.
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        img.width = 3;
        img.height = 1;
        img.format = PNG_FORMAT_GA;
        // Pairs of grey and alpha: black and opaque, black and fully transparent, grey 200 and
        // opaque. The expected ink 1 0 0 shows that the light opaque pixel also reads as white.
        const png_byte pixels[] = {0, 255, 0, 0, 200, 255};
        ASSERT_TRUE(png_image_write_to_file(&img, (root / "a" / "y.png").c_str(), 0, pixels, 0, nullptr));
    }
    std::vector<LabelledImage> images;
    std::string error;
    ASSERT_TRUE(ReadLabelledFolder(root, images, error)) << error;
    // Four images: the two of the pack in 7, then x.pbm and the PNG in a, with the PNG last.
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[0].label, '7');
    EXPECT_EQ(images[1].label, '7');
    EXPECT_EQ(images[2].label, 'a');
    EXPECT_EQ(images[3].label, 'a');
    EXPECT_EQ(images[3].image.ink, (std::vector<std::uint8_t>{1, 0, 0}));

    // One unreadable file fails the whole folder instead of being skipped, and the message names
    // that file.
    std::ofstream(root / "a" / "z.pbm") << "garbage";
    images.clear();
    EXPECT_FALSE(ReadLabelledFolder(root, images, error));
    EXPECT_NE(error.find("z.pbm"), std::string::npos);
    fs::remove_all(root);
}

TEST(CellCleaning, FillsPinholesAndClearsSpecksAndThinLinesNearTheEdge)
{
    // The cell as MakeCellDib builds it (rows bottom-up, 0 ink, 1 white), cleaned by the page reader.
    constexpr int w = 32, h = 30;
    GlobalHandle dib = MakeCellDib(Bitmap(w, h), 300);
    ASSERT_TRUE(dib);
    GlobalLockGuard<BITMAPINFOHEADER> lock(dib.get());
    BYTE* rows = DibBits(lock.get());
    // Using the width as the stride holds here because 32 one-byte pixels already fill whole
    // four-byte units, the size DIB rows are padded to. y counts stored rows, which run bottom-up.
    auto px = [&](int x, int y) -> BYTE& { return rows[static_cast<std::size_t>(y) * w + x]; };
    // A solid block in the middle with one white pinhole.
    for (int y = 12; y < 18; ++y)
        for (int x = 12; x < 18; ++x)
            px(x, y) = 0;
    px(14, 14) = 1;
    // Ink on the frame, a lone speck far inside, a one-pixel line near the edge.
    px(0, 5) = 0;
    px(20, 22) = 0;
    for (int x = 3; x < 10; ++x)
        px(x, 4) = 0;
    // FillGaps fills the white pinhole enclosed by ink and whitens ink lying on the outer frame;
    // this is checked before Despeckle runs.
    CFormImageProcessor cleaner;
    cleaner.FillGaps(dib.get());
    EXPECT_EQ(px(14, 14), 0) << "pinhole filled";
    EXPECT_EQ(px(0, 5), 1) << "frame whitened";
    // Despeckle then removes the lone pixel and the seven-pixel line four rows from the stored
    // edge. The 6 x 6 block, 36 pixels once its pinhole is filled, stays whole down to its corner.
    cleaner.Despeckle(dib.get(), 12);
    EXPECT_EQ(px(20, 22), 1) << "speck removed";
    for (int x = 3; x < 10; ++x)
        EXPECT_EQ(px(x, 4), 1) << "thin line near the edge removed at " << x;
    EXPECT_EQ(px(15, 15), 0) << "block kept";
    EXPECT_EQ(px(12, 12), 0) << "block corner kept";
}

TEST(CellDib, IsEightBitInkZeroBottomUpWithEqualResolution)
{
    Bitmap b(40, 30);
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 14; ++x)
            b.at(x, y) = 1; // a bar, upper end at row 5
    b.at(2, 2) = 1;         // a speck near the corner, cleaned away
    GlobalHandle dib = MakeCellDib(b, 300);
    ASSERT_TRUE(dib);
    GlobalLockGuard<BYTE> lock(dib.get());
    const auto* hdr = reinterpret_cast<const BITMAPINFOHEADER*>(lock.get());
    EXPECT_EQ(hdr->biBitCount, 8);
    EXPECT_EQ(hdr->biClrUsed, 2u);
    EXPECT_EQ(hdr->biSizeImage, DibRowBytes(40, 8) * 30);
    // 300 dots per inch over 0.0254 metres per inch is 11811.02, stored as 11811, the same in both
    // directions.
    EXPECT_EQ(hdr->biXPelsPerMeter, 11811);
    EXPECT_EQ(hdr->biXPelsPerMeter, hdr->biYPelsPerMeter);
    EXPECT_TRUE(DibIsWellFormed(hdr, GlobalSize(dib.get())));
    const BYTE* rows = DibBits(hdr);
    const std::size_t stride = DibRowBytes(40, 8);
    // Bitmap row y lands in stored row h - 1 - y: the bar's top at y = 5 is stored row 24 and
    // holds 0, ink, while stored row 25, bitmap row 4 just above the bar, stays 1.
    EXPECT_EQ(rows[(30 - 1 - 5) * stride + 11], 0) << "top of the bar lies in stored row h-1-5";
    EXPECT_EQ(rows[(30 - 1 - 4) * stride + 11], 1);
    // Converting back restores top-down rows with 1 as ink. The corner speck comes back empty
    // because building the cell cleaned it, while the bar survives.
    Bitmap back = BitmapFromDib(dib.get());
    EXPECT_EQ(back.at(2, 2), 0);
    EXPECT_EQ(back.at(11, 5), 1);
}

TEST(StrokeFont, ParsesPenUpsWrappedRecordsAndRejectsJunk)
{
    // Glyph 1: bearing pair, a stroke of two points, pen up, a one-point stroke.
    // Glyph 2 wrapped over two lines.
    const std::string text = "12345  5JZRFRT RRY\n"
                             "12345  3JZNF\nNM\n";
    StrokeFont font;
    std::string error;
    ASSERT_TRUE(ParseStrokeFont(text, font, error)) << error;
    ASSERT_EQ(font.glyphs[0].size(), 2u);
    EXPECT_EQ(font.glyphs[0][0].size(), 2u);
    // The first point's y equals 'F' - 'R', so each coordinate letter is read as its distance from
    // 'R'.
    EXPECT_FLOAT_EQ(font.glyphs[0][0][0].y, 'F' - 'R');
    EXPECT_EQ(font.glyphs[0][1].size(), 1u);
    ASSERT_EQ(font.glyphs[1].size(), 1u);
    EXPECT_FLOAT_EQ(font.glyphs[1][0][1].x, 'N' - 'R');
    // Glyphs are numbered from the space character, so the second glyph parsed is ' ' + 1, and 'A'
    // was never given.
    EXPECT_TRUE(font.hasGlyph(' ' + 1));
    EXPECT_FALSE(font.hasGlyph('A'));
    // Both are refused: a count field with a letter in it, and a glyph whose text is shorter than
    // the count it declares.
    EXPECT_FALSE(ParseStrokeFont("12345 x9JZ", font, error));
    EXPECT_FALSE(ParseStrokeFont("12345  9JZRF", font, error));
}

TEST(StrokeVariation, MovesPointsAndEndsAndVariesThePenButKeepsTheShape)
{
    // An "L" 40 units tall: a stem and a foot.
    const std::vector<Stroke> glyph = {{{0, 0}, {0, 20}, {0, 40}}, {{0, 40}, {15, 40}, {30, 40}}};
    Rng none(3);
    // At an amount of 0 the strokes come back unchanged: the foot still ends at x = 30 and the pen
    // stays at 1.
    const auto same = VaryStrokes(glyph, none, 0.0);
    ASSERT_EQ(same.size(), 2u);
    EXPECT_FLOAT_EQ(same[1][2].x, 30);
    EXPECT_FLOAT_EQ(same[1][2].pen, 1);

    double moved = 0, far = 0;
    int points = 0;
    bool penVaries = false, endsMove = false;
    // Over forty seeds at full amount, a seed repeats its result, the stem keeps more than 25 of
    // its 40 units of height, the foot keeps more than 18 of its 30 units of width, and every pen
    // value stays between 0.5 and 2.
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        Rng rng(seed);
        const auto v = VaryStrokes(glyph, rng, 1.0);
        ASSERT_EQ(v.size(), 2u);
        Rng again(seed);
        EXPECT_EQ(VaryStrokes(glyph, again, 1.0)[0][0].x, v[0][0].x); // seeded
        // The stem still runs down and the foot still runs right.
        EXPECT_GT(v[0].back().y - v[0].front().y, 25);
        EXPECT_GT(v[1].back().x - v[1].front().x, 18);
        endsMove = endsMove || std::abs(v[1].back().x - 30) > 2;
        for (const auto& s : v)
            for (const auto& p : s) {
                EXPECT_GT(p.pen, 0.5f);
                EXPECT_LT(p.pen, 2.0f);
                penVaries = penVaries || std::abs(p.pen - 1) > 0.05f;
            }
        // The stem's last point starts at the corner (0, 40); its distance from there measures how
        // far a shared point moves.
        const StrokePoint& corner = v[0].back();
        const double d = std::hypot(corner.x - 0, corner.y - 40);
        moved += d;
        far = std::max(far, d);
        ++points;
    }
    EXPECT_GT(moved / points, 0.5);   // a real change, not a copy
    EXPECT_LT(far, 14);               // but still the same letter
    EXPECT_TRUE(penVaries);
    EXPECT_TRUE(endsMove);
}

TEST(StrokeDrawing, PenWidthFollowsThePressureAlongTheStroke)
{
    const std::vector<Stroke> thin = {{{0, 0, 1.0f}, {40, 0, 1.0f}}};
    const std::vector<Stroke> swelling = {{{0, 0, 1.0f}, {40, 0, 3.0f}}};
    // Counts the pixels at least 0.5 grey in the column at the given share of the image width,
    // which is the stroke's thickness there.
    auto columnInk = [](const GreyImage& img, double share) {
        const int x = static_cast<int>(img.width * share);
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            n += img.at(x, y) >= 0.5f;
        return n;
    };
    const GreyImage a = DrawStrokes(thin, 1.0, 4.0);
    const GreyImage b = DrawStrokes(swelling, 1.0, 4.0);
    // Even pressure draws an even line. Pressure rising to 3 draws a line at least 4 pixels
    // thicker near its far end than near its start, and that start is about one pixel thicker than
    // the even line.
    EXPECT_NEAR(columnInk(a, 0.2), columnInk(a, 0.8), 1);
    EXPECT_GE(columnInk(b, 0.8), columnInk(b, 0.2) + 4);
    EXPECT_NEAR(columnInk(b, 0.2), columnInk(a, 0.2) + 1, 1.5);
}

TEST(LetterStyles, EveryStyleHasFontsAndOneNameEach)
{
    const auto styles = DefaultLetterStyles();
    std::set<std::string> names;
    for (const auto& s : styles) {
        EXPECT_TRUE(names.insert(s.name).second) << s.name;
        // Each style draws from one kind of font: outline or stroke, never both and never neither.
        EXPECT_NE(s.outlineFonts.empty(), s.strokeFonts.empty()) << s.name;
        for (const auto& f : s.outlineFonts)
            EXPECT_TRUE(std::filesystem::exists(f)) << f;
    }
    if (std::filesystem::exists("/usr/share/hershey-fonts/futural.jhf")) {
        EXPECT_TRUE(names.count("hershey-futura"));
    }
}

TEST(Mnist, SplitsSamplesAndRefusesBrokenArrays)
{
    // Two images of 784 values, all 0 except index 784 + 29. That index is pixel 29 of the second
    // image, which with 28-pixel rows is row 1, column 1.
    std::string json = "{ \"data\": [";
    for (int i = 0; i < 2 * 784; ++i)
        json += (i ? "," : "") + std::string(i == 784 + 29 ? "0.5" : "0");
    json += "]}";
    std::vector<GreyImage> digits;
    std::string error;
    ASSERT_TRUE(ParseMnistDigits(json, digits, error)) << error;
    ASSERT_EQ(digits.size(), 2u);
    EXPECT_FLOAT_EQ(digits[1].at(1, 1), 0.5f);
    // Refused: two values, fewer than one image of 784; a value that is not a number; an object
    // with no data array.
    EXPECT_FALSE(ParseMnistDigits("{\"data\": [0, 1]}", digits, error));
    EXPECT_FALSE(ParseMnistDigits("{\"data\": [0, x]}", digits, error));
    EXPECT_FALSE(ParseMnistDigits("{}", digits, error));
    EXPECT_EQ(IsMnistTestSample(4) + IsMnistTestSample(9) + IsMnistTestSample(3), 2);
}

TEST(Placement, UndistortedGlyphIsCentredAtItsHeight)
{
    GreyImage src(20, 40);
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 15; ++x)
            src.at(x, y) = 1;
    CellLayout l;
    l.cellWidth = 80;
    l.cellHeight = 90;
    l.inkHeight = 60;
    Rng rng(1);
    // The 10 x 30 ink, not the 20 x 40 source, is scaled to the ink height of 60, a factor of 2.
    // So it is 20 wide and centred on 45 and 40, the middles of 90 and 80.
    const Bitmap cell = PlaceInCell(src, l, rng);
    int top = cell.height, bottom = -1, left = cell.width, right = -1;
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            if (cell.at(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_NEAR(bottom - top + 1, 60, 1);
    EXPECT_NEAR(right - left + 1, 20, 1);
    EXPECT_NEAR((top + bottom) / 2.0, 45, 1);
    EXPECT_NEAR((left + right) / 2.0, 40, 1);

    // A glyph too big for its cell shrinks to stay inside the margins.
    l.inkHeight = 200;
    // Ink 200 high cannot fit in 90 rows, so the top and bottom rows have to stay blank.
    const Bitmap big = PlaceInCell(src, l, rng);
    for (int x = 0; x < big.width; ++x)
        EXPECT_EQ(big.at(x, 0) + big.at(x, big.height - 1), 0);
}

TEST(Generator, SameSeedSameSamples)
{
    std::vector<StrokeFont> strokes(1);
    std::string error;
    // A stroke font with only "A": a tent with a bar.
    std::string text;
    // Thirty-three glyphs holding only their bearing pair come first, so the tent is glyph ' ' +
    // 33, which is 'A' (32 + 33 = 65).
    for (int i = 0; i < 33; ++i)
        text += "12345  1JZ\n";
    text += "12345  9G]RFK[ RRFY[ RNTVT\n";
    ASSERT_TRUE(ParseStrokeFont(text, strokes[0], error)) << error;
    GlyphMaker maker({}, strokes);
    auto make = [&](std::uint64_t seed) {
        Rng rng = Rng::Stream(seed, 7);
        Bitmap b;
        EXPECT_TRUE(maker.make('A', rng, 1.0, b));
        return b;
    };
    // Seed 5 twice gives the same bitmap; seed 6 differs in its ink or its width.
    const Bitmap a = make(5), b = make(5), c = make(6);
    EXPECT_EQ(a.ink, b.ink);
    EXPECT_EQ(a.width, b.width);
    EXPECT_TRUE(a.ink != c.ink || a.width != c.width);
    EXPECT_GT(a.inkCount(), 20);
    Rng rng(1);
    Bitmap none;
    // 'B' has no glyph in any font, so make reports failure.
    EXPECT_FALSE(maker.make('B', rng, 1.0, none));
}

TEST(FormIdDigit, SitsCentredInTheCellAtTheSizeTheTextBoxPicks)
{
    const std::filesystem::path file = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "fonts-liberation is not installed";
    OutlineFont font;
    std::string error;
    ASSERT_TRUE(font.open(file, error)) << error;
    for (int dpi : {200, 300, 600}) {
        Rng rng(1);
        const Bitmap cell = MakeFormIdDigit(font, '8', dpi, rng, 0.0);
        // The cell is a square 0.1875 inch wide, truncated to whole pixels: 37 pixels at 200 dpi,
        // 56 at 300 and 112 at 600.
        ASSERT_EQ(cell.width, static_cast<int>(0.1875 * dpi));
        ASSERT_EQ(cell.height, cell.width);
        int top = cell.height, bottom = -1, left = cell.width, right = -1;
        for (int y = 0; y < cell.height; ++y)
            for (int x = 0; x < cell.width; ++x)
                if (cell.at(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // Liberation Sans: line 1.149 em, so 11 points; the digit is about 0.72 em tall.
        const double em = 0.146 * dpi;
        // At 300 dpi the em is 43.8 pixels, so the digit should be 31.5 pixels tall within 3.2. It
        // should be centred across within 1.5 pixels and down within a tenth of the cell.
        EXPECT_NEAR(bottom - top + 1, 0.72 * em, 0.05 * em + 1) << dpi;
        EXPECT_NEAR((left + right) / 2.0, cell.width / 2.0, 1.5) << dpi;
        EXPECT_NEAR((top + bottom) / 2.0, cell.height / 2.0, 0.1 * cell.height) << dpi;
    }
}
