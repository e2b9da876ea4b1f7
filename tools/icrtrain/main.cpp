// icrtrain: builds the hand-print engine's character sets.
//
//   icrtrain gendata --mnist DIR --out DIR [--seed N] [--threads N]
//   icrtrain formid --font FILE --out DIR      form-ID digits in the value font
//   icrtrain preview FOLDER OUT.pbm            tiles the first images of a folder
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "bitmap.h"
#include "gendata.h"

using namespace icrtrain;

namespace {

int Usage()
{
    std::cerr << "usage:\n"
                 "  icrtrain gendata --mnist DIR --out DIR [--seed N] [--threads N] [--scale F]\n"
                 "  icrtrain formid --font FILE --out DIR [--seed N] [--count N]\n"
                 "  icrtrain preview FOLDER OUT.pbm\n";
    return 2;
}

// --key value pairs after the command.
bool ParseOptions(int argc, char** argv, int first, std::map<std::string, std::string>& opts)
{
    for (int i = first; i < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0 || i + 1 >= argc)
            return false;
        opts[argv[i] + 2] = argv[i + 1];
    }
    return true;
}

int FormId(int argc, char** argv)
{
    std::map<std::string, std::string> opts;
    if (!ParseOptions(argc, argv, 2, opts) || !opts.count("font") || !opts.count("out"))
        return Usage();
    const std::uint64_t seed = opts.count("seed") ? std::strtoull(opts["seed"].c_str(), nullptr, 10) : 20261212;
    const int count = opts.count("count") ? std::max(1, std::atoi(opts["count"].c_str())) : 120;
    return GenerateFormIdData(opts["font"], opts["out"], seed, count, std::cout);
}

int GenData(int argc, char** argv)
{
    std::map<std::string, std::string> opts;
    if (!ParseOptions(argc, argv, 2, opts) || !opts.count("mnist") || !opts.count("out"))
        return Usage();
    GenOptions o;
    o.mnistDir = opts["mnist"];
    o.out = opts["out"];
    if (opts.count("seed"))
        o.seed = std::strtoull(opts["seed"].c_str(), nullptr, 10);
    if (opts.count("threads"))
        o.threads = std::max(1, std::atoi(opts["threads"].c_str()));
    if (opts.count("scale")) {
        // Fewer samples for a quick trial run.
        const double f = std::atof(opts["scale"].c_str());
        o.mnistCopies = std::max(1, static_cast<int>(o.mnistCopies * f));
        o.synthDigits = static_cast<int>(o.synthDigits * f);
        o.letterTrain = static_cast<int>(o.letterTrain * f);
        o.synthTest = std::max(10, static_cast<int>(o.synthTest * f));
    }
    o.outlineFonts = DefaultOutlineFonts();
    o.strokeFonts = DefaultStrokeFonts();
    return GenerateData(o, std::cout);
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
        for (int y = 0; y < std::min(tile - 2, li->image.height); ++y)
            for (int x = 0; x < std::min(tile - 2, li->image.width); ++x)
                sheet.at(col * tile + x, row * tile + y) = li->image.at(x, y);
        for (int x = 0; x < tile; ++x)
            sheet.at(col * tile + x, row * tile + tile - 1) = 1;
        for (int y = 0; y < tile; ++y)
            sheet.at(col * tile + tile - 1, row * tile + y) = 1;
        ++col;
    }
    std::ofstream out(argv[3], std::ios::binary);
    WritePbm(out, sheet);
    return out ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string cmd = argv[1];
    if (cmd == "gendata")
        return GenData(argc, argv);
    if (cmd == "formid")
        return FormId(argc, argv);
    if (cmd == "preview")
        return Preview(argc, argv);
    return Usage();
}
