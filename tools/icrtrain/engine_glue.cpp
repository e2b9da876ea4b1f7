/*
 * Calls the hand-print engine for the trainer. EngineNormalise repeats the engine's internal steps
 * to get the 32 x 32 image it classifies. WriteCharSetFiles turns a trained basis and network into
 * the engine's three set files. EngineLoad and EngineRecognise go through the exported C
 * functions.
 */
#include "engine_glue.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "icrengine/icr.h"
#include "icrengine/internal.h"

namespace icrtrain {

bool EngineNormalise(HGLOBAL cell, int mode, std::uint8_t* image)
{
    // Engine errors become false; any other exception passes to the caller.
    try {
        const icr::Image img = icr::convertDibToImage(cell);
        icr::FieldBlobs found;
        if (!icr::getCharsFromImage(img, icr::wholeImage(img), found))
            return false;
        // The flag is true when either of the two lowest bits of mode is set.
        icr::keepSingleCharacter(found.blobs, img.width, img.height, (mode & 0x003) != 0);
        if (found.blobs.empty())
            return false;
        const icr::ImgSet sheared = icr::shearSet8(icr::normBlobs8(found.blobs));
        // Only a 32 x 32 first entry is copied, and image must have room for kPixels bytes.
        if (sheared.entries == 0 || sheared.entw != 32 || sheared.enth != 32)
            return false;
        std::memcpy(image, sheared.entry(0), kPixels);
        return true;
    } catch (const icr::EngineError&) {
        return false;
    }
}

bool WriteCharSetFiles(const std::filesystem::path& folder, const std::string& name, const TrainedSet& set,
                       std::string& error)
{
    icr::BasisFile basis;
    basis.count = set.basis.count;
    basis.length = kPixels;
    basis.mean = set.basis.mean;
    basis.stdv = set.basis.deviation;
    basis.vectors = set.basis.vectors;

    icr::MlpWeights w;
    w.purpose = "classifier";
    w.ninps = set.net.ninps;
    w.nhids = set.net.nhids;
    w.nouts = set.net.nouts;
    w.acfuncHids = icr::Sigmoid;
    w.acfuncOuts = icr::Sigmoid;
    // The weights go out as one flat list: hidden weights, hidden bias, output weights, output
    // bias, in that order.
    w.weights = set.net.hiddenWeights;
    w.weights.insert(w.weights.end(), set.net.hiddenBias.begin(), set.net.hiddenBias.end());
    w.weights.insert(w.weights.end(), set.net.outputWeights.begin(), set.net.outputWeights.end());
    w.weights.insert(w.weights.end(), set.net.outputBias.begin(), set.net.outputBias.end());
    // If a later write fails, the files written before it stay in folder.
    try {
        std::filesystem::create_directories(folder);
        icr::writeBasis(folder / (name + ".evt"), basis);
        icr::writeClassMap(folder / (name + ".set"), set.classes);
        icr::writeWeights(folder / (name + ".wts"), w);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

void EngineLoad(const std::filesystem::path& folder)
{
    // A zero result prints the engine's message and ends the process with status 1.
    if (!icrLoadCharSets(folder.c_str())) {
        std::cerr << "icrtrain: " << icrGetLastError() << '\n';
        std::exit(1);
    }
}

Answer EngineRecognise(HGLOBAL cell, int mode)
{
    char* labels = nullptr;
    char* confidences = nullptr;
    int count = 0;
    icrProcessFieldBmp(cell, 0, mode, &labels, &confidences, &count);
    Answer a;
    // Both strings come from the engine. The confidence is parsed as a number from the start of
    // its string, and both strings are released with free whatever the outcome.
    if (count > 0 && labels && confidences) {
        a.found = true;
        a.label = labels[0];
        a.confidence = static_cast<float>(std::strtod(confidences, nullptr));
    }
    std::free(labels);
    std::free(confidences);
    return a;
}

} // namespace icrtrain
