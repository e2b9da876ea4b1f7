/*
 * Produces the trainer's sample files from handwritten-digit data and from fonts. Font lists are
 * found on disk. GlyphMaker renders one random character from a stroke or outline font into a
 * randomly laid-out cell. GenerateData drives one maker per thread through ParallelFor and writes
 * packed training files and one-file-per-sample test folders. Each sample draws from its own
 * generator, derived from the seed and a StreamId, so its draws depend only on its position and
 * not on the thread that makes it. GenerateFormIdData builds printed form-ID digits from one
 * outline font at a range of resolutions.
 */
#include "gendata.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>

#include "mnist.h"
#include "parallel.h"

namespace icrtrain {

namespace fs = std::filesystem;

// Missing folders are skipped because directory_iterator reports into ec. Sorting fixes the font
// order whatever the listing order.
std::vector<fs::path> DefaultOutlineFonts()
{
    std::vector<fs::path> out;
    const char* folders[] = {"/usr/share/fonts/truetype/fifthhorseman", "/usr/share/fonts/truetype/breip",
                             "/usr/share/fonts/opentype/comic-neue", "/usr/share/fonts/opentype/bwht"};
    std::error_code ec;
    for (const char* f : folders)
        for (const auto& e : fs::directory_iterator(f, ec)) {
            const auto ext = e.path().extension().string();
            if (ext == ".ttf" || ext == ".otf")
                out.push_back(e.path());
        }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<fs::path> DefaultStrokeFonts()
{
    std::vector<fs::path> out;
    // Kept in the listed order, and only for files that exist.
    for (const char* name : {"futural", "futuram", "rowmans", "rowmand", "timesr", "timesi"}) {
        fs::path p = fs::path("/usr/share/hershey-fonts") / (std::string(name) + ".jhf");
        if (fs::exists(p))
            out.push_back(p);
    }
    return out;
}

std::vector<LetterStyle> DefaultLetterStyles()
{
    struct Family {
        const char* name;
        const char* folder;
        std::vector<const char*> files; // empty: every font file of the folder
    };
    // One style per family; each "Because We ..." font is one writer's hand.
    const Family families[] = {
        {"dkg-handwriting", "/usr/share/fonts/truetype/fifthhorseman", {}},
        {"breip", "/usr/share/fonts/truetype/breip", {}},
        {"comic-neue", "/usr/share/fonts/opentype/comic-neue", {}},
        {"bwht-build", "/usr/share/fonts/opentype/bwht", {"BecauseWeBuild-Regular.otf"}},
        {"bwht-connect", "/usr/share/fonts/opentype/bwht", {"BecauseWeConnect-Regular.otf"}},
        {"bwht-create", "/usr/share/fonts/opentype/bwht", {"BecauseWeCreate-Regular.otf"}},
        {"bwht-learn", "/usr/share/fonts/opentype/bwht", {"BecauseWeLearn-Regular.otf"}},
        {"bwht-mentor", "/usr/share/fonts/opentype/bwht", {"BecauseWeMentor-Regular.otf"}},
        {"bwht-organize", "/usr/share/fonts/opentype/bwht", {"BecauseWeOrganize-Regular.otf"}},
        {"femkeklaver", "/usr/share/fonts/truetype/femkeklaver", {}},
        {"klee", "/usr/share/fonts/truetype/klee", {}},
        // setofont-ex holds no Latin letters.
        {"seto", "/usr/share/fonts/truetype/seto", {"setofont.ttf"}},
        // The kana variants share their Latin letters: regular and bold, upright and italic.
        {"yozfont", "/usr/share/fonts/truetype/yozvox-yozfont", {"YOzRN_.ttf", "YOzBN_.ttf", "YOzRN_i.ttf", "YOzBN_i.ttf"}},
        {"yusei-magic", "/usr/share/fonts/truetype/yusei-magic", {}},
        {"cabin-sketch", "/usr/share/fonts/truetype/cabinsketch", {}},
        {"dancing-script", "/usr/share/fonts/opentype/dancingscript", {}},
        {"leckerli-one", "/usr/share/fonts/truetype/leckerli-one", {}},
        {"kaushan-script", "/usr/share/fonts/opentype/kaushanscript", {}},
    };
    // Hershey families with Latin letters; the blackletter (gothic) ones are
    // not hand print and stay out.
    const std::pair<const char*, std::vector<const char*>> hershey[] = {
        {"hershey-futura", {"futural", "futuram"}},
        {"hershey-roman", {"rowmans", "rowmand", "rowmant"}},
        {"hershey-times", {"timesr", "timesi", "timesrb", "timesib"}},
        {"hershey-script", {"scripts", "scriptc"}},
        {"hershey-cursive", {"cursive"}},
    };
    // A style is kept only when it found at least one font, so absent families drop out without
    // error.
    std::vector<LetterStyle> out;
    std::error_code ec;
    for (const auto& f : families) {
        LetterStyle style{f.name, {}, {}};
        if (f.files.empty()) {
            for (const auto& e : fs::directory_iterator(f.folder, ec)) {
                const auto ext = e.path().extension().string();
                if (ext == ".ttf" || ext == ".otf")
                    style.outlineFonts.push_back(e.path());
            }
        } else {
            for (const char* file : f.files)
                if (fs::exists(fs::path(f.folder) / file))
                    style.outlineFonts.push_back(fs::path(f.folder) / file);
        }
        // Sorting fixes the font order within a style.
        std::sort(style.outlineFonts.begin(), style.outlineFonts.end());
        if (!style.outlineFonts.empty())
            out.push_back(std::move(style));
    }
    // Stroke styles come after all outline styles, each holding its existing .jhf files in listed
    // order.
    for (const auto& [name, files] : hershey) {
        LetterStyle style{name, {}, {}};
        for (const char* file : files) {
            const fs::path p = fs::path("/usr/share/hershey-fonts") / (std::string(file) + ".jhf");
            if (fs::exists(p))
                style.strokeFonts.push_back(p);
        }
        if (!style.strokeFonts.empty())
            out.push_back(std::move(style));
    }
    return out;
}

GlyphMaker::GlyphMaker(const std::vector<fs::path>& outlineFonts, const std::vector<StrokeFont>& strokeFonts,
                       bool varyStrokes)
    : m_strokes(strokeFonts), m_varyStrokes(varyStrokes)
{
    // Fonts that fail to open are left out without a message.
    for (const auto& f : outlineFonts) {
        auto font = std::make_unique<OutlineFont>();
        std::string error;
        if (font->open(f, error))
            m_outline.push_back(std::move(font));
    }
}

bool GlyphMaker::make(char c, Rng& rng, double distortion, Bitmap& out)
{
    // Lower case selects the small-letter layout.
    const bool small = std::islower(static_cast<unsigned char>(c)) != 0;
    CellLayout layout = RandomLayout(rng, distortion, small);
    // Half the samples from the stroke fonts, half from the outline fonts.
    std::vector<const StrokeFont*> strokes;
    for (const auto& f : m_strokes)
        if (f.hasGlyph(c))
            strokes.push_back(&f);
    std::vector<const OutlineFont*> outlines;
    for (const auto& f : m_outline)
        if (f->hasGlyph(c))
            outlines.push_back(f.get());
    // Stroke fonts are chosen with probability one half when both kinds have the glyph, always
    // when only stroke fonts have it, and never when none do.
    const bool useStrokes = !strokes.empty() && (outlines.empty() || rng.chance(0.5));
    GreyImage src;
    if (useStrokes) {
        const StrokeFont& font = *strokes[static_cast<std::size_t>(rng.below(static_cast<int>(strokes.size())))];
        // Stroke glyph tables start at the space character, so 'A' (65) is entry 33.
        const auto& plain = font.glyphs[static_cast<std::size_t>(static_cast<unsigned char>(c) - 32)];
        const std::vector<Stroke> glyph = m_varyStrokes ? VaryStrokes(plain, rng, distortion) : plain;
        const double units = StrokeHeight(glyph);
        // Strokes are drawn at three times the cell's ink height, clamped to 24..360 pixels. An
        // ink height of 40 gives 120, and the scale is 120 over the glyph's height in font units.
        const double target = std::clamp(3 * layout.inkHeight, 24.0, 360.0);
        const double scale = target / units;
        // The pen width is meant for the final size, so it is scaled by the same factor: a 6-pixel
        // default pen (0.02 x 300 dpi) at ink height 40 becomes 18 at 120.
        const double pen = (layout.penWidth > 0 ? layout.penWidth : 0.02 * layout.dpi) * target / layout.inkHeight;
        src = DrawStrokes(glyph, scale, pen);
    } else if (!outlines.empty()) {
        const OutlineFont& font = *outlines[static_cast<std::size_t>(rng.below(static_cast<int>(outlines.size())))];
        // The em is chosen so that 0.7 of it equals three times the ink height, clamped to
        // 24..480: an ink height of 40 gives 171.
        const int em = static_cast<int>(std::clamp(3 * layout.inkHeight / 0.7, 24.0, 480.0));
        src = font.render(c, em);
    }
    // When no font of either kind has the character, the result is false and out is left
    // unchanged.
    if (src.width == 0)
        return false;
    out = PlaceInCell(src, layout, rng);
    return true;
}

Bitmap MakeMnistSample(const GreyImage& digit, Rng& rng, double distortion)
{
    // Digits use the normal-size layout; a distortion of 0 is passed for test samples.
    CellLayout layout = RandomLayout(rng, distortion, false);
    return PlaceInCell(digit, layout, rng);
}

namespace {

bool WritePack(const fs::path& file, const std::vector<Bitmap>& images, std::string& error)
{
    // create_directories throws on failure rather than returning an error.
    fs::create_directories(file.parent_path());
    return WritePbmFile(file, images, error);
}

bool WriteSingles(const fs::path& folder, const std::vector<Bitmap>& images, std::string& error)
{
    fs::create_directories(folder);
    for (std::size_t i = 0; i < images.size(); ++i) {
        char name[32];
        // Names are zero-padded to five digits, so sample 7 is 00007.pbm, and names sort in sample
        // order up to 99999.
        std::snprintf(name, sizeof name, "%05zu.pbm", i);
        if (!WritePbmFile(folder / name, {images[i]}, error))
            return false;
    }
    return true;
}

// Stream numbers keep every sample's random draws apart: set, split, class, index.
std::uint64_t StreamId(int set, int split, int label, std::size_t index)
{
    // The fields sit in separate bit ranges and are XORed: set 1, split 0, label 3 and index 5
    // give 0x0100000300000005.
    return (static_cast<std::uint64_t>(set) << 56) ^ (static_cast<std::uint64_t>(split) << 48) ^
           (static_cast<std::uint64_t>(label) << 32) ^ index;
}

// Distortion strengths passed to the layout and stroke variation; the MNIST copies get a smaller
// value than the font samples.
constexpr double kTrainDistortion = 1.0;
constexpr double kMnistDistortion = 0.6;

} // namespace

namespace {

bool LoadStrokeFonts(const std::vector<fs::path>& files, std::vector<StrokeFont>& fonts, std::ostream& log)
{
    // Stops at the first font that fails to load and logs why; fonts loaded before it stay in
    // fonts.
    for (const auto& f : files) {
        StrokeFont font;
        std::string error;
        if (!LoadStrokeFont(f, font, error)) {
            log << "icrtrain: " << error << '\n';
            return false;
        }
        fonts.push_back(std::move(font));
    }
    return true;
}

// Samples of one character from a maker per thread, the misses dropped.
std::vector<Bitmap> Synthesise(std::vector<std::unique_ptr<GlyphMaker>>& makers, const GenOptions& o,
                               std::uint64_t stream, char c, std::size_t count, double distortion)
{
    // Slots are pre-sized so each index writes only its own element. A failed make leaves an empty
    // bitmap, which is removed afterwards, so fewer than count samples may come back.
    std::vector<Bitmap> out(count);
    ParallelFor(count, o.threads, [&](std::size_t i, int t) {
        // XORing the sample index into the stream gives each sample its own generator, whichever
        // thread runs it.
        Rng rng = Rng::Stream(o.seed, stream ^ i);
        // t picks the calling thread's own maker, so makers must hold one maker for each thread
        // ParallelFor uses.
        makers[static_cast<std::size_t>(t)]->make(c, rng, distortion, out[i]);
    });
    out.erase(std::remove_if(out.begin(), out.end(), [](const Bitmap& b) { return b.width == 0; }), out.end());
    return out;
}

std::vector<std::unique_ptr<GlyphMaker>> MakersPerThread(const std::vector<fs::path>& outline,
                                                         const std::vector<StrokeFont>& strokes, bool vary,
                                                         int threads)
{
    std::vector<std::unique_ptr<GlyphMaker>> makers;
    // Makes at least one maker, even when threads is zero or negative.
    for (int t = 0; t < std::max(1, threads); ++t)
        makers.push_back(std::make_unique<GlyphMaker>(outline, strokes, vary));
    return makers;
}

} // namespace

int GenerateData(const GenOptions& o, std::ostream& log)
{
    std::vector<StrokeFont> strokeFonts;
    if (!LoadStrokeFonts(o.strokeFonts, strokeFonts, log))
        return 1;
    // Digit makers draw strokes without variation; the letter makers below vary them.
    auto makers = MakersPerThread(o.outlineFonts, strokeFonts, false, o.threads);

    // Digits.
    if (o.digits)
        log << "digit fonts: " << makers[0]->outlineFontCount() << " outline, " << strokeFonts.size() << " stroke\n";
    for (int d = 0; d <= 9 && o.digits; ++d) {
        const char label = static_cast<char>('0' + d);
        std::vector<GreyImage> digits;
        std::string error;
        // Each digit's MNIST samples come from their own file, e.g. 3.json for the digit 3.
        if (!LoadMnistDigits(o.mnistDir / (std::to_string(d) + ".json"), digits, error)) {
            log << "icrtrain: " << error << '\n';
            return 1;
        }
        std::vector<std::size_t> trainIdx, testIdx;
        // The test split is decided by the sample's index alone.
        for (std::size_t i = 0; i < digits.size(); ++i)
            (IsMnistTestSample(i) ? testIdx : trainIdx).push_back(i);
        std::vector<Bitmap> train(trainIdx.size() * static_cast<std::size_t>(o.mnistCopies));
        ParallelFor(train.size(), o.threads, [&](std::size_t i, int) {
            // Index i is copy i % mnistCopies of training sample i / mnistCopies. With 3 copies, i
            // = 7 is copy 1 of trainIdx[2], so it is distorted.
            const std::size_t src = trainIdx[i / static_cast<std::size_t>(o.mnistCopies)];
            Rng rng = Rng::Stream(o.seed, StreamId(1, 0, d, i));
            // The first copy of each digit stays undistorted.
            const double dist = i % static_cast<std::size_t>(o.mnistCopies) == 0 ? 0.0 : kMnistDistortion;
            train[i] = MakeMnistSample(digits[src], rng, dist);
        });
        // Split numbers for digits: 0 MNIST train, 1 MNIST test, 2 font train, 3 font test.
        auto extra = Synthesise(makers, o, StreamId(1, 2, d + '0', 0), label,
                                static_cast<std::size_t>(o.synthDigits), kTrainDistortion);
        train.insert(train.end(), extra.begin(), extra.end());
        std::vector<Bitmap> test(testIdx.size());
        ParallelFor(test.size(), o.threads, [&](std::size_t i, int) {
            Rng rng = Rng::Stream(o.seed, StreamId(1, 1, d, i));
            // Test digits are placed without distortion.
            test[i] = MakeMnistSample(digits[testIdx[i]], rng, 0.0);
        });
        auto synthTest = Synthesise(makers, o, StreamId(1, 3, d + '0', 0), label,
                                    static_cast<std::size_t>(o.synthTest), kTrainDistortion);
        const std::string l(1, label);
        // Training samples go into one pack file per digit; both test sets are written one file
        // per sample.
        if (!WritePack(o.out / "digit" / "train" / l / "pack.pbm", train, error) ||
            !WriteSingles(o.out / "digit" / "test" / l, test, error) ||
            !WriteSingles(o.out / "digit" / "test-synthetic" / l, synthTest, error)) {
            log << "icrtrain: " << error << '\n';
            return 1;
        }
        log << "digit " << label << ": " << train.size() << " train, " << test.size() << " test\n";
    }

    // Letters, style by style; the held-out samples of all styles together.
    if (!o.letters)
        return 0;
    // Held-out letters of all styles, indexed by case (0 lower, 1 upper) and letter. They are
    // written once every style is done.
    std::vector<Bitmap> tests[2][26];
    for (std::size_t si = 0; si < o.letterStyles.size(); ++si) {
        const LetterStyle& style = o.letterStyles[si];
        std::vector<StrokeFont> styleStrokes;
        if (!LoadStrokeFonts(style.strokeFonts, styleStrokes, log))
            return 1;
        // Each style gets its own makers, so a style's samples come only from that style's fonts.
        auto styleMakers = MakersPerThread(style.outlineFonts, styleStrokes, true, o.threads);
        for (int upper = 0; upper <= 1; ++upper) {
            const char* set = upper ? "upper" : "lower";
            long written = 0;
            for (int i = 0; i < 26; ++i) {
                const char label = static_cast<char>((upper ? 'A' : 'a') + i);
                // The style number sits at bit 24 and above of the index, and Synthesise XORs in
                // the sample index, so styles stay apart while fewer than 2^24 samples are made
                // per call.
                const std::uint64_t styleBits = static_cast<std::uint64_t>(si + 1) << 24;
                // Set 2 is lower case and 3 upper case; split 0 is training, 1 is test.
                auto train = Synthesise(styleMakers, o, StreamId(2 + upper, 0, label, styleBits), label,
                                        static_cast<std::size_t>(o.letterPerStyle), kTrainDistortion);
                auto test = Synthesise(styleMakers, o, StreamId(2 + upper, 1, label, styleBits), label,
                                       static_cast<std::size_t>(o.letterTestPerStyle), kTrainDistortion);
                written += static_cast<long>(train.size());
                auto& all = tests[upper][i];
                all.insert(all.end(), test.begin(), test.end());
                const fs::path pack = o.out / set / "styles" / style.name / std::string(1, label) / "pack.pbm";
                // Each style and letter gets its own training pack under styles/<style name>.
                if (std::string error; !WritePack(pack, train, error)) {
                    log << "icrtrain: " << error << '\n';
                    return 1;
                }
            }
            log << set << " " << style.name << ": " << written << " train\n";
        }
    }
    for (int upper = 0; upper <= 1; ++upper)
        for (int i = 0; i < 26; ++i) {
            const std::string l(1, static_cast<char>((upper ? 'A' : 'a') + i));
            // Each test folder gathers every style's samples of its letter. A letter with no
            // samples still gets its folder created, empty.
            if (std::string error;
                !WriteSingles(o.out / (upper ? "upper" : "lower") / "test" / l, tests[upper][i], error)) {
                log << "icrtrain: " << error << '\n';
                return 1;
            }
        }
    return 0;
}

Bitmap MakeFormIdDigit(const OutlineFont& font, char digit, int dpi, Rng& rng, double variation)
{
    // At 300 dpi the square cell is floor(56.25) = 56 pixels on a side.
    constexpr double kCell = 0.1875; // inches
    // The text box measures its value font at an em of 0.213 inch and picks
    // the point size from the line height: trunc(cell / (line / 16)) - 1.
    const double line = 0.213 * font.lineHeightRatio();
    // With a line-height ratio of 1.2, line is 0.2556 inch. The cell holds 11.7 sixteenths of it,
    // truncated to 11; minus 1 gives 10 points. The size is never below 6.
    const int points = std::max(6, static_cast<int>(kCell / (line * 0.0625)) - 1);
    // points * 960 / 72 uses integer division: 10 points gives 133 form units, an em of 0.133
    // inch.
    const double em = (points * 960 / 72) / 1000.0; // inches, whole form units
    const int side = static_cast<int>(std::floor(kCell * dpi));
    // Position noise scales with variation: 0 gives an exact, centred placement.
    const double jitter = 0.006 * variation; // registration error, inches
    const double penX = side / 2.0 + rng.normal() * jitter * dpi;
    const double textTop = (kCell - em * font.lineHeightRatio()) / 2;
    // The text block is centred vertically in the cell, and the baseline sits at its top plus the
    // ascent.
    const double baseline = (textTop + em * font.ascentRatio()) * dpi + rng.normal() * jitter * dpi;
    // Laser print spreads a little: the scanner sees strokes as dark or darker.
    const double threshold = 0.5 - rng.uniform(-0.04, 0.12) * variation;

    // Centred on the pen: the advance at this size first.
    const auto probe = font.renderPlaced(digit, em * dpi, 0, 0);
    // The first render at zero offset only supplies the advance. The second passes the fractional
    // offsets, so sub-pixel placement survives the integer origin.
    const double x = penX - probe.advance / 2;
    const int ox = static_cast<int>(std::floor(x)), oy = static_cast<int>(std::floor(baseline));
    const auto g = font.renderPlaced(digit, em * dpi, x - ox, baseline - oy);
    Bitmap cell(side, side);
    for (int y = 0; y < g.image.height; ++y)
        for (int gx = 0; gx < g.image.width; ++gx) {
            // g.left counts right from the pen and g.top up from the baseline, hence oy - g.top.
            // Pixels outside the cell are dropped.
            const int cx = ox + g.left + gx, cy = oy - g.top + y;
            // With variation 1 the threshold lies between 0.38 and 0.54, and with 0 it is 0.5.
            // Coverage at or above it becomes ink, so a lower threshold thickens strokes.
            if (cell.inside(cx, cy) && g.image.at(gx, y) >= threshold)
                cell.at(cx, cy) = 1;
        }
    return cell;
}

int GenerateFormIdData(const fs::path& fontFile, const fs::path& out, std::uint64_t seed, int perVariant,
                       std::ostream& log)
{
    OutlineFont font;
    std::string error;
    if (!font.open(fontFile, error)) {
        log << "icrtrain: " << error << '\n';
        return 1;
    }
    // A missing digit stops generation with 1; the folders of the digits before it are already
    // written.
    for (int d = 0; d <= 9; ++d) {
        const char c = static_cast<char>('0' + d);
        if (!font.hasGlyph(c)) {
            log << "icrtrain: " << fontFile << " has no digit " << c << '\n';
            return 1;
        }
        std::vector<Bitmap> train, test;
        // Nine resolutions, 200 to 600 dpi in steps of 50, each with perVariant samples; the first
        // of each is undistorted.
        for (int dpi = 200; dpi <= 600; dpi += 50)
            for (int i = 0; i < perVariant; ++i) {
                // dpi * 10000 + i keeps each resolution's indexes apart while i stays below
                // 500000.
                Rng rng = Rng::Stream(seed, StreamId(4, 0, d, static_cast<std::size_t>(dpi * 10000 + i)));
                train.push_back(MakeFormIdDigit(font, c, dpi, rng, i == 0 ? 0.0 : 1.0));
            }
        // Test samples: 4 resolutions x 5 samples, 20 per digit.
        for (int dpi : {200, 300, 400, 600})
            for (int i = 0; i < 5; ++i) {
                Rng rng = Rng::Stream(seed, StreamId(4, 1, d, static_cast<std::size_t>(dpi * 10000 + i)));
                test.push_back(MakeFormIdDigit(font, c, dpi, rng, i == 0 ? 0.0 : 1.0));
            }
        const std::string l(1, c);
        if (!WritePack(out / "digit" / "train-formid" / l / "pack.pbm", train, error) ||
            !WriteSingles(out / "digit" / "test-formid" / l, test, error)) {
            log << "icrtrain: " << error << '\n';
            return 1;
        }
    }
    // The counts come from the loop bounds: 90 x perVariant training and 200 test images over the
    // ten digits.
    log << "form-ID digits: " << 10 * 9 * perVariant << " train, " << 10 * 4 * 5 << " test\n";
    return 0;
}

} // namespace icrtrain
