// The two trainable feature classifiers. Each reads a normalised character
// image by comparing its line measures with every class record of the loaded
// sets that suit the field, and answers the character of the closest record
// with a confidence that grows with the gap to the runner-up and shrinks with
// the winner's own distance.
//
// Secondary (engine code 2): rows and columns; a blank or near-blank image
// (fewer than two ink runs along the rows or the columns, or less than 1 %
// ink) answers a blank. Tertiary (engine code 4): anti-diagonals both ways,
// every image compared. Both answer check boxes (masks 256, 512) by ink:
// "1" at 5 % of the image or more, else "0"; "0" without an image.
//
// Closeness of a record: each measure outside the record's [min, max] adds a
// heavy penalty u proportional to its distance from the record's mean (sum /
// samples; the stroke measure from the latest sample's); inside it adds a
// light distance d. The record with the smallest u wins, then the smallest d,
// then the earlier one. Records trained on another image size are passed by.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "processing/charsets.h"
#include "processing/recognisers.h"

namespace processing {

// The sets a character-type mask searches, in order, with the field's
// character-set flags (1 Extended, 2 Standard Font) and, last, the
// punctuation set of the highest punctuation bit of the mask.
std::vector<std::string_view> CandidateSetNames(int mask, int charSetFlags);

// RecognizeSecondary and RecognizeTertiary over the sets of store.
ClassifierAnswer RecognizeSecondary(const CCharSetStore& store, HGLOBAL image, int characterMask, int charSetFlags);
ClassifierAnswer RecognizeTertiary(const CCharSetStore& store, HGLOBAL image, int characterMask, int charSetFlags);

// A classifier over the sets of a store the application owns; training adds
// to its training files (each problem is reported once per run and file).
class FeatureClassifier : public TrainableClassifier {
public:
    FeatureClassifier(int engine, const CCharSetStore& store) : m_engine(engine), m_store(store) {}

    ClassifierAnswer Classify(HGLOBAL normalized, int mask, int charSetFlags) override;
    void Train(HGLOBAL normalized, std::string_view fieldName, int cellIndex, std::string_view character) override;

    int Engine() const noexcept { return m_engine; }

private:
    int m_engine;
    const CCharSetStore& m_store;
    std::set<std::string> m_reported;
};

} // namespace processing
