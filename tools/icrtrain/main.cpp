// icrtrain: builds the hand-print engine's character sets.
//
//   icrtrain train SET OUTDIR FOLDER... [--features N] [--hidden N] [--epochs N]
//                 [--rate F] [--decay F] [--batch N] [--basis-samples N]
//                 [--seed N] [--threads N]   SET: digit, lower, upper or mixed
//                 [--hollow F] [--squeeze F] shares of the samples that also
//                 train as hollow (outline) or narrowed copies; [--warp F]
//                 copies of other proportions (F above 1: copies per sample)
//                 [--warp-strength S]
//   icrtrain evaluate SETSDIR MODE FOLDER [--dpi N] [--engine 1|2|4|7]
//                 engine 1: the hand-print engine; 2, 4: the secondary or
//                 tertiary classifier over SETSDIR/Secondary and Tertiary
//                 (the source tree's data/charSets when SETSDIR has neither);
//                 7: the vote of all three, as a field of mode MODE reads
//   icrtrain loso SET STYLESROOT... [train options] [--read N]
//                 [--train-per-class N] [--only STYLE,STYLE...]
//                 leave-one-style-out over the style folders of the roots
//   icrtrain gendata --mnist DIR --out DIR [--seed N] [--threads N]
//   icrtrain formid --font FILE --out DIR      form-ID digits in the value font
//   icrtrain preview FOLDER OUT.pbm            tiles the first images of a folder
//   icrtrain answers SETSDIR [SAMPLEDIR]        every answer over the committed
//                                              sample, as its golden file holds them
// An option the command does not take is named and refused with the usage
// (status 2).
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "answers.h"
#include "augment.h"
#include "bitmap.h"
#include "cell.h"
#include "classifier_glue.h"
#include "engine_glue.h"
#include "evaluate.h"
#include "gendata.h"
#include "loso.h"
#include "options.h"
#include "training.h"
#include "tools/outputstatus.h"

using namespace icrtrain;

namespace {

int Usage()
{
    std::cerr << "usage:\n"
                 "  icrtrain train SET OUTDIR FOLDER... [TRAINING]   SET: digit, lower, upper or mixed\n"
                 "  icrtrain loso SET STYLESROOT... [TRAINING] [--read N] [--train-per-class N]\n"
                 "                [--only STYLE,STYLE...]\n"
                 "  TRAINING: [--features N] [--hidden N] [--epochs N] [--rate F] [--decay F]\n"
                 "            [--batch N] [--basis-samples N] [--seed N] [--threads N]\n"
                 "            [--hollow F] [--squeeze F] [--warp F] [--warp-strength S]\n"
                 "  --rate: the starting learning rate; --decay: the weight decay; --batch: samples\n"
                 "  per step; --basis-samples: at most so many images for the feature basis;\n"
                 "  --hollow F and --squeeze F: shares of the samples that get a hollow (outline)\n"
                 "  or a narrowed copy; --warp F (above 1: copies per sample): copies with the\n"
                 "  letter's proportions changed, by up to --warp-strength\n"
                 "  icrtrain evaluate SETSDIR MODE FOLDER [--dpi N] [--engine 1|2|4|7]\n"
                 "  icrtrain gendata --mnist DIR --out DIR [--seed N] [--threads N] [--scale F]\n"
                 "                  [--sets digit|letters] [--mnist-copies N] [--synth-digits N]\n"
                 "                  [--styles NAME,NAME...]\n"
                 "  icrtrain formid --font FILE --out DIR [--seed N] [--count N]\n"
                 "  icrtrain preview FOLDER OUT.pbm\n"
                 "  icrtrain answers SETSDIR [SAMPLEDIR]\n";
    return 2;
}

// The --key options a command reads.
using Keys = std::vector<std::string_view>;

Keys TrainKeys()
{
    return {"features", "hidden", "epochs", "rate", "decay", "batch", "basis-samples",
            "seed", "threads", "hollow", "squeeze", "warp", "warp-strength"};
}

Keys LosoKeys()
{
    Keys keys = TrainKeys();
    keys.insert(keys.end(), {"read", "train-per-class", "only"});
    return keys;
}

// --key value pairs after the command, each key one of known: a misspelt
// option is named and refused, never run with the default in its place.
bool ParseOptions(int argc, char** argv, int first, const Keys& known, std::map<std::string, std::string>& opts)
{
    for (int i = first; i < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0)
            return false;
        const std::string key = argv[i] + 2;
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            std::cerr << "icrtrain: unknown option --" << key << '\n';
            return false;
        }
        if (i + 1 >= argc)
            return false;
        opts[key] = argv[i + 1];
    }
    return true;
}

int FormId(int argc, char** argv)
{
    std::map<std::string, std::string> opts;
    if (!ParseOptions(argc, argv, 2, {"font", "out", "seed", "count"}, opts) || !opts.count("font") ||
        !opts.count("out"))
        return Usage();
    NumberOptions numbers("icrtrain", opts);
    const auto seed = numbers.Seed(20261212);
    const auto count = static_cast<int>(numbers.Whole("count", 120, 1, 1000000));
    if (numbers.Bad())
        return 2;
    return GenerateFormIdData(opts["font"], opts["out"], seed, count, std::cout);
}

int GenData(int argc, char** argv)
{
    std::map<std::string, std::string> opts;
    const Keys keys = {"mnist", "out", "seed", "threads", "scale", "sets", "mnist-copies", "synth-digits", "styles"};
    if (!ParseOptions(argc, argv, 2, keys, opts) || !opts.count("mnist") || !opts.count("out"))
        return Usage();
    GenOptions o;
    o.mnistDir = opts["mnist"];
    o.out = opts["out"];
    NumberOptions numbers("icrtrain", opts);
    o.seed = numbers.Seed(o.seed);
    o.threads = numbers.Threads(o.threads);
    if (opts.count("sets")) {
        // digit or letters: build only those.
        o.digits = opts["sets"] == "digit";
        o.letters = opts["sets"] == "letters";
    }
    o.mnistCopies = static_cast<int>(numbers.Whole("mnist-copies", o.mnistCopies, 1, 1000));
    o.synthDigits = static_cast<int>(numbers.Whole("synth-digits", o.synthDigits, 0, 10000000));
    const double f = numbers.Fraction("scale", 1, 0.0001, 1000);
    if (numbers.Bad())
        return 2;
    if (opts.count("scale")) {
        // Fewer samples for a quick trial run.
        o.mnistCopies = std::max(1, static_cast<int>(o.mnistCopies * f));
        o.synthDigits = static_cast<int>(o.synthDigits * f);
        o.letterPerStyle = std::max(1, static_cast<int>(o.letterPerStyle * f));
        o.synthTest = std::max(10, static_cast<int>(o.synthTest * f));
    }
    o.outlineFonts = DefaultOutlineFonts();
    o.strokeFonts = DefaultStrokeFonts();
    o.letterStyles = DefaultLetterStyles();
    if (opts.count("styles")) {
        // A comma-separated choice of styles by name.
        std::vector<LetterStyle> chosen;
        for (const auto& s : o.letterStyles)
            if (("," + opts["styles"] + ",").find("," + s.name + ",") != std::string::npos)
                chosen.push_back(s);
        o.letterStyles = std::move(chosen);
    }
    return GenerateData(o, std::cout);
}

// Positional arguments first, then --key value pairs.
int SplitArguments(int argc, char** argv, int first, const Keys& known, std::vector<std::string>& positional,
                   std::map<std::string, std::string>& opts)
{
    int i = first;
    for (; i < argc && std::strncmp(argv[i], "--", 2) != 0; ++i)
        positional.emplace_back(argv[i]);
    return ParseOptions(argc, argv, i, known, opts) ? 0 : -1;
}

TrainOptions ReadTrainOptions(NumberOptions& numbers)
{
    TrainOptions o;
    o.features = static_cast<int>(numbers.Whole("features", o.features, 1, kPixels));
    o.mlp.hidden = static_cast<int>(numbers.Whole("hidden", o.mlp.hidden, 1, 10000));
    o.mlp.epochs = static_cast<int>(numbers.Whole("epochs", o.mlp.epochs, 1, 10000));
    o.threads = numbers.Threads(o.threads);
    o.mlp.rate = numbers.Fraction("rate", o.mlp.rate, 1e-6, 10);
    o.mlp.decay = numbers.Fraction("decay", o.mlp.decay, 0, 1);
    o.mlp.batch = static_cast<int>(numbers.Whole("batch", o.mlp.batch, 1, 1000000));
    o.basisSamples = static_cast<std::size_t>(
        numbers.Whole("basis-samples", static_cast<long long>(o.basisSamples), 1, 100000000));
    o.mlp.seed = numbers.Seed(o.mlp.seed);
    return o;
}

// --hollow F and --squeeze F: shares of the samples that get a derived copy.
AugmentOptions ReadAugmentOptions(NumberOptions& numbers, const TrainOptions& train)
{
    AugmentOptions a;
    a.hollow = numbers.Fraction("hollow", a.hollow, 0, 1);
    a.squeeze = numbers.Fraction("squeeze", a.squeeze, 0, 1);
    a.warp = numbers.Fraction("warp", a.warp, 0, 4);
    a.warpStrength = numbers.Fraction("warp-strength", a.warpStrength, 0, 0.4);
    a.seed = train.mlp.seed;
    a.threads = train.threads;
    return a;
}

// Appends the derived copies of samples to them; for each copy, the index of
// the sample it was made from.
std::vector<std::size_t> AppendDerived(std::vector<LabelledImage>& samples, const AugmentOptions& a)
{
    DerivedSamples d = DeriveSamples(samples, a);
    for (auto& image : d.images)
        samples.push_back(std::move(image));
    if (a.any())
        std::cout << d.images.size() << " derived samples (hollow " << a.hollow << ", narrowed " << a.squeeze
                  << ", warped " << a.warp << ")\n";
    return std::move(d.from);
}

const CharSetSpec* SetNamed(const std::string& name)
{
    const CharSetSpec* spec = FindCharSet(name);
    if (!spec)
        std::cerr << "icrtrain: unknown set " << name << " (digit, lower, upper or mixed)\n";
    return spec;
}

int Train(int argc, char** argv)
{
    std::vector<std::string> args;
    std::map<std::string, std::string> opts;
    if (SplitArguments(argc, argv, 2, TrainKeys(), args, opts) != 0 || args.size() < 3)
        return Usage();
    const CharSetSpec* spec = SetNamed(args[0]);
    if (!spec)
        return 2;
    NumberOptions numbers("icrtrain", opts);
    const TrainOptions o = ReadTrainOptions(numbers);
    const AugmentOptions augment = ReadAugmentOptions(numbers, o);
    if (numbers.Bad())
        return 2;
    std::vector<LabelledImage> samples;
    for (std::size_t i = 2; i < args.size(); ++i) {
        std::string error;
        if (!ReadLabelledFolder(args[i], samples, error)) {
            std::cerr << "icrtrain: " << error << '\n';
            return 1;
        }
    }
    std::cout << samples.size() << " samples read\n";
    AppendDerived(samples, augment);
    try {
        const TrainedSet set = TrainCharSet(*spec, samples, EngineNormalise, o, std::cout);
        std::string error;
        if (!WriteCharSetFiles(args[1], spec->name, set, error)) {
            std::cerr << "icrtrain: " << error << '\n';
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "icrtrain: " << e.what() << '\n';
        return 1;
    }
    std::cout << "wrote " << spec->name << ".evt, .set and .wts to " << args[1] << '\n';
    return 0;
}

// Every sub-folder of each root is a style; folders of the same name under
// several roots (upper and lower letters of one font) are one style.
int Loso(int argc, char** argv)
{
    std::vector<std::string> args;
    std::map<std::string, std::string> opts;
    if (SplitArguments(argc, argv, 2, LosoKeys(), args, opts) != 0 || args.size() < 2)
        return Usage();
    const CharSetSpec* spec = SetNamed(args[0]);
    if (!spec)
        return 2;
    NumberOptions numbers("icrtrain", opts);
    LosoOptions lo;
    lo.train = ReadTrainOptions(numbers);
    const TrainOptions& o = lo.train;
    const AugmentOptions augment = ReadAugmentOptions(numbers, o);
    // 0: every image.
    lo.readPerClass = static_cast<int>(numbers.Whole("read", 0, 0, 10000000));
    lo.trainPerClass = static_cast<int>(numbers.Whole("train-per-class", 0, 0, 10000000));
    if (numbers.Bad())
        return 2;
    for (std::size_t from = 0; opts.count("only") && from <= opts["only"].size();) {
        const std::size_t comma = std::min(opts["only"].find(',', from), opts["only"].size());
        lo.only.push_back(opts["only"].substr(from, comma - from));
        from = comma + 1;
    }
    std::vector<std::string> styles;
    std::vector<LabelledImage> images;
    std::vector<int> styleOfImage;
    for (std::size_t r = 1; r < args.size(); ++r) {
        std::vector<std::filesystem::path> folders;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(args[r], ec))
            if (e.is_directory())
                folders.push_back(e.path());
        std::sort(folders.begin(), folders.end());
        for (const auto& f : folders) {
            const std::string name = f.filename().string();
            const auto at = std::find(styles.begin(), styles.end(), name);
            const int index = static_cast<int>(at - styles.begin());
            if (at == styles.end())
                styles.push_back(name);
            std::string error;
            const std::size_t before = images.size();
            if (!ReadLabelledFolder(f, images, error)) {
                std::cerr << "icrtrain: " << error << '\n';
                return 1;
            }
            styleOfImage.resize(images.size(), index);
            std::cout << name << ": " << images.size() - before << " images\n";
        }
    }
    if (styles.size() < 2) {
        std::cerr << "icrtrain: leave-one-style-out needs two styles or more\n";
        return 1;
    }
    // Derived copies belong to their source's style and train only with it.
    const std::size_t own = images.size();
    const std::vector<std::size_t> madeFrom = AppendDerived(images, augment);
    for (std::size_t from : madeFrom)
        styleOfImage.push_back(styleOfImage[from]);
    const NormalisedSamples samples = NormaliseSamples(*spec, images, EngineNormalise, o, std::cout);
    images = {};
    std::vector<int> styleOf(samples.size());
    std::vector<long> normalisedIndex(own, -1), derivedFrom;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        styleOf[i] = styleOfImage[samples.source[i]];
        if (samples.source[i] < own)
            normalisedIndex[samples.source[i]] = static_cast<long>(i);
    }
    if (!madeFrom.empty()) {
        // A copy whose source read as blank is left out of every fold.
        derivedFrom.assign(samples.size(), -1);
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (samples.source[i] >= own) {
                const long from = normalisedIndex[madeFrom[samples.source[i] - own]];
                derivedFrom[i] = from >= 0 ? from : static_cast<long>(i);
            }
    }
    std::cout << "leave-one-style-out, " << spec->name << ": " << o.features << " features, " << o.mlp.hidden
              << " hidden units, " << o.mlp.epochs << " passes, " << styles.size() << " styles\n";
    try {
        const LosoResult r = LeaveOneStyleOut(*spec, samples, styleOf, styles, lo, std::cout, derivedFrom);
        PrintLosoReport(r, std::cout);
    } catch (const std::exception& e) {
        std::cerr << "icrtrain: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

int EvaluateCommand(int argc, char** argv)
{
    std::vector<std::string> args;
    std::map<std::string, std::string> opts;
    if (SplitArguments(argc, argv, 2, {"dpi", "engine"}, args, opts) != 0 || args.size() != 3)
        return Usage();
    NumberOptions numbers("icrtrain", opts);
    const auto mode = static_cast<int>(numbers.Argument("mode", args[1], 1, INT_MAX));
    const auto dpi = static_cast<int>(numbers.Whole("dpi", 300, kMinCellDpi, kMaxCellDpi));
    const auto engine = static_cast<int>(numbers.OneOf("engine", 1, {1, 2, 4, 7}));
    if (numbers.Bad())
        return 2;
    std::vector<LabelledImage> images;
    std::string error;
    if (!ReadLabelledFolder(args[2], images, error)) {
        std::cerr << "icrtrain: " << error << '\n';
        return 1;
    }
    if (images.empty()) {
        std::cerr << "icrtrain: no images in " << args[2] << '\n';
        return 1;
    }
    if (engine & 1)
        EngineLoad(args[0]);
    std::unique_ptr<ProgramRecognisers> program;
    if (engine != 1) {
        const std::filesystem::path folder = ClassifierSetsFolder(args[0]);
        program = std::make_unique<ProgramRecognisers>(folder);
        std::cout << "classifier sets loaded: " << program->Sets().Sets().size() << " from " << folder.string()
                  << '\n';
    }
    // The mixed set answers upper case for letters of either case; the engine
    // takes the mixed path only when no digit, letter or check-box bit is set.
    // The classifiers answer either case, and the vote compares in upper case.
    const bool fold = ((mode & 0xC0) != 0 && (mode & 0x33F) == 0) || (engine != 1 && (mode & 0xCC0) != 0);
    double seconds = 0;
    const EvalResult r = Evaluate(images, fold, [&](const Bitmap& b) {
        GlobalHandle dib = MakeCellDib(b, dpi);
        const auto start = std::chrono::steady_clock::now();
        const Answer a = engine == 1 ? EngineRecognise(dib.get(), mode)
                                     : program->Read(dib.get(), mode, engine);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return a;
    });
    std::cout << "characters per second ("
              << (engine == 1 ? "icrProcessFieldBmp alone" : "normalisation, dispatch and vote") << "): "
              << static_cast<long>(seconds > 0 ? r.total / seconds : 0) << '\n';
    PrintReport(r, std::cout);
    return 0;
}

// A sheet of the first images of each label, for looking at the data.
int Preview(int argc, char** argv)
{
    if (argc != 4)
        return Usage();
    std::vector<LabelledImage> images;
    std::string error;
    if (!ReadLabelledFolder(argv[2], images, error)) {
        std::cerr << "icrtrain: " << error << '\n';
        return 1;
    }
    if (images.empty()) {
        std::cerr << "icrtrain: no images in " << argv[2] << '\n';
        return 1;
    }
    constexpr int tile = 100, perRow = 16;
    std::map<char, int> seen;
    std::vector<const LabelledImage*> chosen;
    for (const auto& li : images)
        if (seen[li.label]++ < perRow)
            chosen.push_back(&li);
    const int rows = static_cast<int>(seen.size());
    Bitmap sheet(tile * perRow, tile * rows);
    int row = -1;
    char last = 0;
    int col = 0;
    for (const auto* li : chosen) {
        if (li->label != last) {
            last = li->label;
            ++row;
            col = 0;
        }
        // Cells larger than a tile are shown whole, shrunk by a whole factor
        // (a pixel inked when any pixel it stands for is).
        const int f = std::max(1, (std::max(li->image.width, li->image.height) + tile - 3) / (tile - 2));
        for (int y = 0; y < li->image.height; ++y)
            for (int x = 0; x < li->image.width; ++x)
                if (li->image.at(x, y))
                    sheet.at(col * tile + x / f, row * tile + y / f) = 1;
        for (int x = 0; x < tile; ++x)
            sheet.at(col * tile + x, row * tile + tile - 1) = 1;
        for (int y = 0; y < tile; ++y)
            sheet.at(col * tile + tile - 1, row * tile + y) = 1;
        ++col;
    }
    if (!WritePbmFile(argv[3], {sheet}, error)) {
        std::cerr << "icrtrain: " << error << '\n';
        return 1;
    }
    return 0;
}

// The text of tests/data/shipped/answers.txt for the sets of a folder.
int Answers(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
        return Usage();
    const std::filesystem::path sample = argc == 4 ? std::filesystem::path(argv[3])
                                                   : std::filesystem::path("tools/icrtrain/tests/data/shipped");
    EngineLoad(argv[2]);
    std::string text, error;
    if (!RecordAnswers(sample, ShippedSampleCases(), text, error)) {
        std::cerr << "icrtrain: " << error << '\n';
        return 1;
    }
    std::cout << text;
    return 0;
}

int Run(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string cmd = argv[1];
    if (cmd == "train")
        return Train(argc, argv);
    if (cmd == "evaluate")
        return EvaluateCommand(argc, argv);
    if (cmd == "loso")
        return Loso(argc, argv);
    if (cmd == "gendata")
        return GenData(argc, argv);
    if (cmd == "formid")
        return FormId(argc, argv);
    if (cmd == "preview")
        return Preview(argc, argv);
    if (cmd == "answers")
        return Answers(argc, argv);
    return Usage();
}

} // namespace

int main(int argc, char** argv)
{
    return tooloutput::StatusWithOutputWritten("icrtrain", Run(argc, argv));
}
