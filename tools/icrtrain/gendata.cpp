#include "gendata.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>

#include "mnist.h"
#include "parallel.h"

namespace icrtrain {

namespace fs = std::filesystem;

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
    for (const char* name : {"futural", "futuram", "rowmans", "rowmand", "timesr", "timesi"}) {
        fs::path p = fs::path("/usr/share/hershey-fonts") / (std::string(name) + ".jhf");
        if (fs::exists(p))
            out.push_back(p);
    }
    return out;
}

GlyphMaker::GlyphMaker(const std::vector<fs::path>& outlineFonts, const std::vector<StrokeFont>& strokeFonts)
    : m_strokes(strokeFonts)
{
    for (const auto& f : outlineFonts) {
        auto font = std::make_unique<OutlineFont>();
        std::string error;
        if (font->open(f, error))
            m_outline.push_back(std::move(font));
    }
}

bool GlyphMaker::make(char c, Rng& rng, double distortion, Bitmap& out)
{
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
    const bool useStrokes = !strokes.empty() && (outlines.empty() || rng.chance(0.5));
    GreyImage src;
    if (useStrokes) {
        const StrokeFont& font = *strokes[static_cast<std::size_t>(rng.below(static_cast<int>(strokes.size())))];
        const auto& glyph = font.glyphs[static_cast<std::size_t>(static_cast<unsigned char>(c) - 32)];
        float minY = 1e9f, maxY = -1e9f;
        for (const auto& s : glyph)
            for (const auto& p : s) {
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        const double units = std::max(1.0f, maxY - minY);
        const double target = std::clamp(3 * layout.inkHeight, 24.0, 360.0);
        const double scale = target / units;
        const double pen = (layout.penWidth > 0 ? layout.penWidth : 0.02 * layout.dpi) * target / layout.inkHeight;
        src = DrawStrokes(glyph, scale, pen);
    } else if (!outlines.empty()) {
        const OutlineFont& font = *outlines[static_cast<std::size_t>(rng.below(static_cast<int>(outlines.size())))];
        const int em = static_cast<int>(std::clamp(3 * layout.inkHeight / 0.7, 24.0, 480.0));
        src = font.render(c, em);
    }
    if (src.width == 0)
        return false;
    out = PlaceInCell(src, layout, rng);
    return true;
}

Bitmap MakeMnistSample(const GreyImage& digit, Rng& rng, double distortion)
{
    CellLayout layout = RandomLayout(rng, distortion, false);
    return PlaceInCell(digit, layout, rng);
}

namespace {

bool WritePack(const fs::path& file, const std::vector<Bitmap>& images)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const auto& b : images)
        WritePbm(out, b);
    return static_cast<bool>(out);
}

bool WriteSingles(const fs::path& folder, const std::vector<Bitmap>& images)
{
    fs::create_directories(folder);
    for (std::size_t i = 0; i < images.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%05zu.pbm", i);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        WritePbm(out, images[i]);
        if (!out)
            return false;
    }
    return true;
}

// Stream numbers keep every sample's random draws apart: set, split, class, index.
std::uint64_t StreamId(int set, int split, int label, std::size_t index)
{
    return (static_cast<std::uint64_t>(set) << 56) ^ (static_cast<std::uint64_t>(split) << 48) ^
           (static_cast<std::uint64_t>(label) << 32) ^ index;
}

constexpr double kTrainDistortion = 1.0;
constexpr double kMnistDistortion = 0.6;

} // namespace

int GenerateData(const GenOptions& o, std::ostream& log)
{
    std::vector<StrokeFont> strokeFonts;
    for (const auto& f : o.strokeFonts) {
        StrokeFont font;
        std::string error;
        if (!LoadStrokeFont(f, font, error)) {
            log << "icrtrain: " << error << '\n';
            return 1;
        }
        strokeFonts.push_back(std::move(font));
    }
    std::vector<std::unique_ptr<GlyphMaker>> makers;
    for (int t = 0; t < std::max(1, o.threads); ++t)
        makers.push_back(std::make_unique<GlyphMaker>(o.outlineFonts, strokeFonts));
    log << "fonts: " << makers[0]->outlineFontCount() << " outline, " << strokeFonts.size() << " stroke\n";

    auto synth = [&](int set, int split, char c, std::size_t count, double distortion) {
        std::vector<Bitmap> out(count);
        ParallelFor(count, o.threads, [&](std::size_t i, int t) {
            Rng rng = Rng::Stream(o.seed, StreamId(set, split, static_cast<unsigned char>(c), i));
            makers[static_cast<std::size_t>(t)]->make(c, rng, distortion, out[i]);
        });
        out.erase(std::remove_if(out.begin(), out.end(), [](const Bitmap& b) { return b.width == 0; }),
                  out.end());
        return out;
    };

    // Digits.
    for (int d = 0; d <= 9 && o.digits; ++d) {
        const char label = static_cast<char>('0' + d);
        std::vector<GreyImage> digits;
        std::string error;
        if (!LoadMnistDigits(o.mnistDir / (std::to_string(d) + ".json"), digits, error)) {
            log << "icrtrain: " << error << '\n';
            return 1;
        }
        std::vector<std::size_t> trainIdx, testIdx;
        for (std::size_t i = 0; i < digits.size(); ++i)
            (IsMnistTestSample(i) ? testIdx : trainIdx).push_back(i);
        std::vector<Bitmap> train(trainIdx.size() * static_cast<std::size_t>(o.mnistCopies));
        ParallelFor(train.size(), o.threads, [&](std::size_t i, int) {
            const std::size_t src = trainIdx[i / static_cast<std::size_t>(o.mnistCopies)];
            Rng rng = Rng::Stream(o.seed, StreamId(1, 0, d, i));
            // The first copy of each digit stays undistorted.
            const double dist = i % static_cast<std::size_t>(o.mnistCopies) == 0 ? 0.0 : kMnistDistortion;
            train[i] = MakeMnistSample(digits[src], rng, dist);
        });
        auto extra = synth(1, 2, label, static_cast<std::size_t>(o.synthDigits), kTrainDistortion);
        train.insert(train.end(), extra.begin(), extra.end());
        std::vector<Bitmap> test(testIdx.size());
        ParallelFor(test.size(), o.threads, [&](std::size_t i, int) {
            Rng rng = Rng::Stream(o.seed, StreamId(1, 1, d, i));
            test[i] = MakeMnistSample(digits[testIdx[i]], rng, 0.0);
        });
        auto synthTest = synth(1, 3, label, static_cast<std::size_t>(o.synthTest), kTrainDistortion);
        const std::string l(1, label);
        if (!WritePack(o.out / "digit" / "train" / l / "pack.pbm", train) ||
            !WriteSingles(o.out / "digit" / "test" / l, test) ||
            !WriteSingles(o.out / "digit" / "test-synthetic" / l, synthTest)) {
            log << "icrtrain: cannot write under " << o.out << '\n';
            return 1;
        }
        log << "digit " << label << ": " << train.size() << " train, " << test.size() << " test\n";
    }

    // Letters.
    for (int upper = 0; upper <= 1 && o.letters; ++upper) {
        const char* set = upper ? "upper" : "lower";
        for (int i = 0; i < 26; ++i) {
            const char label = static_cast<char>((upper ? 'A' : 'a') + i);
            auto train = synth(2 + upper, 0, label, static_cast<std::size_t>(o.letterTrain), kTrainDistortion);
            auto test = synth(2 + upper, 1, label, static_cast<std::size_t>(o.synthTest), kTrainDistortion);
            const std::string l(1, label);
            if (!WritePack(o.out / set / "train" / l / "pack.pbm", train) ||
                !WriteSingles(o.out / set / "test" / l, test)) {
                log << "icrtrain: cannot write under " << o.out << '\n';
                return 1;
            }
        }
        log << set << ": " << 26 * o.letterTrain << " train, " << 26 * o.synthTest << " test\n";
    }
    return 0;
}

Bitmap MakeFormIdDigit(const OutlineFont& font, char digit, int dpi, Rng& rng, double variation)
{
    constexpr double kCell = 0.1875; // inches
    // The text box measures its value font at an em of 0.213 inch and picks
    // the point size from the line height: trunc(cell / (line / 16)) - 1.
    const double line = 0.213 * font.lineHeightRatio();
    const int points = std::max(6, static_cast<int>(kCell / (line * 0.0625)) - 1);
    const double em = (points * 960 / 72) / 1000.0; // inches, whole form units
    const int side = static_cast<int>(std::floor(kCell * dpi));
    const double jitter = 0.006 * variation; // registration error, inches
    const double penX = side / 2.0 + rng.normal() * jitter * dpi;
    const double textTop = (kCell - em * font.lineHeightRatio()) / 2;
    const double baseline = (textTop + em * font.ascentRatio()) * dpi + rng.normal() * jitter * dpi;
    // Laser print spreads a little: the scanner sees strokes as dark or darker.
    const double threshold = 0.5 - rng.uniform(-0.04, 0.12) * variation;

    // Centred on the pen: the advance at this size first.
    const auto probe = font.renderPlaced(digit, em * dpi, 0, 0);
    const double x = penX - probe.advance / 2;
    const int ox = static_cast<int>(std::floor(x)), oy = static_cast<int>(std::floor(baseline));
    const auto g = font.renderPlaced(digit, em * dpi, x - ox, baseline - oy);
    Bitmap cell(side, side);
    for (int y = 0; y < g.image.height; ++y)
        for (int gx = 0; gx < g.image.width; ++gx) {
            const int cx = ox + g.left + gx, cy = oy - g.top + y;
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
    for (int d = 0; d <= 9; ++d) {
        const char c = static_cast<char>('0' + d);
        if (!font.hasGlyph(c)) {
            log << "icrtrain: " << fontFile << " has no digit " << c << '\n';
            return 1;
        }
        std::vector<Bitmap> train, test;
        for (int dpi = 200; dpi <= 600; dpi += 50)
            for (int i = 0; i < perVariant; ++i) {
                Rng rng = Rng::Stream(seed, StreamId(4, 0, d, static_cast<std::size_t>(dpi * 10000 + i)));
                train.push_back(MakeFormIdDigit(font, c, dpi, rng, i == 0 ? 0.0 : 1.0));
            }
        for (int dpi : {200, 300, 400, 600})
            for (int i = 0; i < 5; ++i) {
                Rng rng = Rng::Stream(seed, StreamId(4, 1, d, static_cast<std::size_t>(dpi * 10000 + i)));
                test.push_back(MakeFormIdDigit(font, c, dpi, rng, i == 0 ? 0.0 : 1.0));
            }
        const std::string l(1, c);
        if (!WritePack(out / "digit" / "train-formid" / l / "pack.pbm", train) ||
            !WriteSingles(out / "digit" / "test-formid" / l, test)) {
            log << "icrtrain: cannot write under " << out << '\n';
            return 1;
        }
    }
    log << "form-ID digits: " << 10 * 9 * perVariant << " train, " << 10 * 4 * 5 << " test\n";
    return 0;
}

} // namespace icrtrain
