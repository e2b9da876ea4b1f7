// classtrain: builds the character sets of the two trainable classifiers
// that ship with the program, through the program's own normaliser, trainer
// and set writer.
//
//   classtrain extra --out DIR [--seed N] [--threads N] [--train N] [--test N]
//       punctuation and accented letters in hand print, digits, letters and
//       accented letters in machine print (see samples.h)
//   classtrain build NAME OUTDIR FOLDER... --mask M [--also-type T] [--labels CHARS] [--pool N]
//                    [--records K] [--samples S] [--seed N] [--threads N]
//       OUTDIR/Secondary/NAME.icr and OUTDIR/Tertiary/NAME.icd from the
//       labelled folders, samples normalised for a text field of mask M (and
//       also for a field of type T where that differs)
//   classtrain sweep NAME FOLDER... --mask M --query Q [--also-type T] [--flags F] [--labels CHARS]
//                    [--pool N] [--records K,K...] [--samples S,S...] [--threads N]
//       accuracy, speed and size of both classifiers for each choice of
//       records per character and samples per record; every fifth sample of
//       each label is held out for the measure, and read with mask Q and flags
//       F (a pool without a label of five samples holds none out: refused)
//   classtrain evaluate SETSDIR MODE FOLDER [--engine 1|2|4|7] [--flags F] [--type T]
//                       [--labels CHARS] [--dpi N]
//       as "icrtrain evaluate", over folders with any labels (punctuation and
//       accented letters; only CHARS when given), for a field with the
//       character-set flags F and the field type T (default 0, text)
#include <chrono>
#include <climits>
#include <cstring>
#include <iostream>
#include <map>
#include <string>

#include "cell.h"
#include "classifier_glue.h"
#include "engine_glue.h"
#include "evaluate.h"
#include "options.h"
#include "processing/charsets.h"
#include "processing/classifiers.h"
#include "records.h"
#include "samples.h"
#include "tools/outputstatus.h"

using namespace classtrain;
namespace fs = std::filesystem;

namespace {

int Usage()
{
    std::cerr << "usage:\n"
                 "  classtrain extra --out DIR [--seed N] [--threads N] [--train N] [--test N]\n"
                 "  classtrain build NAME OUTDIR FOLDER... --mask M [--also-type T] [--labels CHARS] [--pool N] [--records K]\n"
                 "                   [--samples S] [--seed N] [--threads N]\n"
                 "  classtrain sweep NAME FOLDER... --mask M --query Q [--also-type T] [--flags F] [--labels CHARS] [--pool N]\n"
                 "                   [--records K,K...] [--samples S,S...] [--threads N]\n"
                 "  classtrain evaluate SETSDIR MODE FOLDER [--engine 1|2|4|7] [--flags F] [--type T]\n"
                 "                      [--labels CHARS] [--dpi N]\n";
    return 2;
}

// Positional arguments first, then --key value pairs.
bool Split(int argc, char** argv, std::vector<std::string>& positional, std::map<std::string, std::string>& opts)
{
    int i = 2;
    for (; i < argc && std::strncmp(argv[i], "--", 2) != 0; ++i)
        positional.emplace_back(argv[i]);
    for (; i < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc)
            return false;
        opts[argv[i] + 2] = argv[i + 1];
    }
    return true;
}

using icrtrain::NumberOptions;

// Ranges of --records and --samples.
constexpr int kMaxRecords = 1000, kMaxSamplesPerRecord = 1000000;

// A mask, a field type or set flags.
int Mask(NumberOptions& numbers, const char* key)
{
    return static_cast<int>(numbers.Whole(key, 0, 0, INT_MAX));
}

// The samples a set is built from: at most pool of each label, normalised for
// a text field of the mask (and also for a field of the other type).
struct PoolChoice {
    std::string labels;
    int pool = 1000;
    int mask = 0;
    int alsoType = 0;
};

PoolChoice ReadPoolChoice(const std::map<std::string, std::string>& opts, NumberOptions& numbers)
{
    PoolChoice c;
    if (const auto labels = opts.find("labels"); labels != opts.end())
        c.labels = labels->second;
    c.pool = static_cast<int>(numbers.Whole("pool", c.pool, 1, 10000000));
    c.mask = Mask(numbers, "mask");
    c.alsoType = Mask(numbers, "also-type");
    return c;
}

int Extra(int argc, char** argv)
{
    std::vector<std::string> args;
    std::map<std::string, std::string> opts;
    if (!Split(argc, argv, args, opts) || !args.empty() || !opts.count("out"))
        return Usage();
    ExtraOptions o;
    o.out = opts["out"];
    NumberOptions numbers("classtrain", opts);
    o.seed = numbers.Seed(o.seed);
    o.threads = numbers.Threads(o.threads);
    o.train = static_cast<int>(numbers.Whole("train", o.train, 1, 1000000));
    o.test = static_cast<int>(numbers.Whole("test", o.test, 0, 1000000));
    if (numbers.Bad())
        return 2;
    return GenerateExtraData(o, std::cout);
}

bool Pool(const std::vector<std::string>& folders, const PoolChoice& choice, int threads,
          std::vector<Normalised>& samples)
{
    std::vector<fs::path> paths(folders.begin(), folders.end());
    std::string error;
    if (!ReadPool(paths, choice.labels, choice.pool, choice.mask, choice.alsoType, threads, samples, error)) {
        std::cerr << "classtrain: " << error << '\n';
        return false;
    }
    return true;
}

// False, after saying so, when the folders gave no sample: there is nothing
// to build or measure a set from.
bool HaveSamples(const std::vector<Normalised>& samples, const char* what, const std::string& name,
                 const std::vector<std::string>& folders)
{
    if (!samples.empty())
        return true;
    std::cerr << "classtrain: no samples to " << what << ' ' << name << " from in";
    for (const std::string& folder : folders)
        std::cerr << ' ' << folder;
    std::cerr << '\n';
    return false;
}

int Build(int argc, char** argv)
{
    std::vector<std::string> args;
    std::map<std::string, std::string> opts;
    if (!Split(argc, argv, args, opts) || args.size() < 3 || !opts.count("mask"))
        return Usage();
    NumberOptions numbers("classtrain", opts);
    RecordOptions o;
    o.records = static_cast<int>(numbers.Whole("records", o.records, 1, kMaxRecords));
    o.samples = static_cast<int>(numbers.Whole("samples", o.samples, 0, kMaxSamplesPerRecord));
    o.seed = numbers.Seed(o.seed);
    o.threads = numbers.Threads(o.threads);
    const PoolChoice choice = ReadPoolChoice(opts, numbers);
    if (numbers.Bad())
        return 2;
    std::vector<Normalised> samples;
    if (!Pool({args.begin() + 2, args.end()}, choice, o.threads, samples))
        return 1;
    const std::string& name = args[0];
    // An empty set would replace the one there.
    if (!HaveSamples(samples, "build", name, {args.begin() + 2, args.end()}))
        return 1;
    std::vector<const Normalised*> all;
    for (const auto& s : samples)
        all.push_back(&s);
    const fs::path out = args[1];
    std::string error;
    const auto secondary = BuildRecords<processing::CSecondaryCharClass>(all, o);
    const auto tertiary = BuildRecords<processing::CTertiaryCharClass>(all, o);
    if (!processing::WriteCharSetFile<processing::CSecondaryCharClass>(out / "Secondary" / (name + ".icr"), name,
                                                                       secondary, error) ||
        !processing::WriteCharSetFile<processing::CTertiaryCharClass>(out / "Tertiary" / (name + ".icd"), name,
                                                                      tertiary, error)) {
        std::cerr << "classtrain: " << error << '\n';
        return 1;
    }
    std::cout << name << ": " << samples.size() << " samples, " << secondary.size() << " records\n";
    return 0;
}

// Accuracy and speed of one classifier over held-out normalised samples.
template <class Record>
void Measure(const std::string& name, const std::vector<Record>& records, const std::vector<const Normalised*>& test,
             int query, int flags, std::ostream& out)
{
    processing::CCharSetStore store;
    processing::CCharSet set;
    set.m_name = name;
    set.m_engine = Record::kEngine;
    set.m_classCount = static_cast<int>(records.size());
    if constexpr (Record::kEngine == processing::kSecondaryEngine)
        set.m_secondaryClasses = records;
    else
        set.m_tertiaryClasses = records;
    store.Add(std::move(set));
    const bool fold = (query & 0xCC0) != 0;
    auto same = [fold](char a, char b) {
        return fold ? std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b))
                    : a == b;
    };
    long correct = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Normalised* s : test) {
        const processing::ClassifierAnswer a =
            Record::kEngine == processing::kSecondaryEngine
                ? processing::RecognizeSecondary(store, s->image.get(), query, flags)
                : processing::RecognizeTertiary(store, s->image.get(), query, flags);
        correct += same(a.character, s->label);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t bytes =
        processing::CharSetFileBytes<Record>(name, 0, std::span<const Record>(records)).size();
    char line[160];
    std::snprintf(line, sizeof line, "  %-9s %6.2f%%  %7.0f chars/s  %8.2f MB", Record::kEngine == 2 ? "secondary" : "tertiary",
                  test.empty() ? 0.0 : 100.0 * correct / static_cast<double>(test.size()),
                  seconds > 0 ? static_cast<double>(test.size()) / seconds : 0.0, bytes / 1048576.0);
    out << line;
}

int Sweep(int argc, char** argv)
{
    std::vector<std::string> args;
    std::map<std::string, std::string> opts;
    if (!Split(argc, argv, args, opts) || args.size() < 2 || !opts.count("mask") || !opts.count("query"))
        return Usage();
    NumberOptions numbers("classtrain", opts);
    const int threads = numbers.Threads(3);
    const PoolChoice choice = ReadPoolChoice(opts, numbers);
    const int query = Mask(numbers, "query"), flags = Mask(numbers, "flags");
    const std::vector<int> recordChoices = numbers.Wholes("records", {1, 2, 4, 8, 16}, 1, kMaxRecords);
    const std::vector<int> sampleChoices = numbers.Wholes("samples", {0}, 0, kMaxSamplesPerRecord);
    if (numbers.Bad())
        return 2;
    std::vector<Normalised> samples;
    if (!Pool({args.begin() + 1, args.end()}, choice, threads, samples))
        return 1;
    if (!HaveSamples(samples, "measure", args[0], {args.begin() + 1, args.end()}))
        return 1;
    // Every fifth sample of each label is held out.
    std::vector<const Normalised*> train, test;
    std::map<char, int> seen;
    for (const auto& s : samples)
        (seen[s.label]++ % 5 == 4 ? test : train).push_back(&s);
    // A pool of fewer than five samples of each label holds none out: there
    // is nothing to measure, and no accuracy to give.
    if (test.empty()) {
        std::cerr << "classtrain: no held-out samples to measure " << args[0]
                  << ": every fifth sample of a label is held out, and no label of the pool has five\n";
        return 1;
    }
    std::cout << args[0] << ": " << train.size() << " training and " << test.size() << " held-out samples\n";
    for (const int records : recordChoices)
        for (const int perRecord : sampleChoices) {
            RecordOptions o;
            o.records = records;
            o.samples = perRecord;
            o.threads = threads;
            const auto secondary = BuildRecords<processing::CSecondaryCharClass>(train, o);
            const auto tertiary = BuildRecords<processing::CTertiaryCharClass>(train, o);
            std::cout << "records " << records << ", samples " << (perRecord ? std::to_string(perRecord) : "all")
                      << " (" << secondary.size() << " records):";
            Measure(args[0], secondary, test, query, flags, std::cout);
            Measure(args[0], tertiary, test, query, flags, std::cout);
            std::cout << std::endl;
        }
    return 0;
}

int EvaluateCommand(int argc, char** argv)
{
    std::vector<std::string> args;
    std::map<std::string, std::string> opts;
    if (!Split(argc, argv, args, opts) || args.size() != 3)
        return Usage();
    NumberOptions numbers("classtrain", opts);
    const auto mode = static_cast<int>(numbers.Argument("mode", args[1], 1, INT_MAX));
    const auto engine = static_cast<int>(numbers.OneOf("engine", 7, {1, 2, 4, 7}));
    const int flags = Mask(numbers, "flags");
    const int type = Mask(numbers, "type");
    const auto dpi = static_cast<int>(numbers.Whole("dpi", 300, icrtrain::kMinCellDpi, icrtrain::kMaxCellDpi));
    if (numbers.Bad())
        return 2;
    std::vector<icrtrain::LabelledImage> images;
    std::string error;
    const bool read = ReadClassFolder(args[2], images, error);
    if (opts.count("labels"))
        std::erase_if(images, [&](const icrtrain::LabelledImage& li) {
            return opts["labels"].find(li.label) == std::string::npos;
        });
    if (!read || images.empty()) {
        std::cerr << "classtrain: " << (error.empty() ? "no images in " + args[2] : error) << '\n';
        return 1;
    }
    if (engine & 1)
        icrtrain::EngineLoad(args[0]);
    icrtrain::ProgramRecognisers program(icrtrain::ClassifierSetsFolder(args[0]));
    const bool fold = (mode & 0xCC0) != 0;
    const icrtrain::EvalResult r = icrtrain::Evaluate(images, fold, [&](const icrtrain::Bitmap& b) {
        const GlobalHandle dib = icrtrain::MakeCellDib(b, dpi);
        return program.Read(dib.get(), mode, engine, flags, type);
    });
    icrtrain::PrintReport(r, std::cout);
    return 0;
}

int Run(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    if (command == "extra")
        return Extra(argc, argv);
    if (command == "build")
        return Build(argc, argv);
    if (command == "sweep")
        return Sweep(argc, argv);
    if (command == "evaluate")
        return EvaluateCommand(argc, argv);
    return Usage();
}

} // namespace

int main(int argc, char** argv)
{
    return tooloutput::StatusWithOutputWritten("classtrain", Run(argc, argv));
}
