// The field cell pipeline: one run of character cells of a field on a
// registered page becomes the field's text and confidence string.
//
// Each cell is cut out of the page (8 bits, 0 ink), its pinholes filled and
// its specks removed; the one cell of a free field (masks 1, 4, 16, 128, 2048,
// 16384) is split into character images. Each character goes, as cut, to the
// hand-print engine and, normalised to 60 x 76, to the trainable classifiers
// (the characterrecognition dispatch); formatted and alphanumeric fields then
// get their field-level pass, and the readings are combined (enginevote).
// In training mode each character instead trains the selected classifiers
// with the character its cell stands for (trainingcharacter.h, the page's
// form document giving the character names); nothing is read.
// Needs no window. Bad geometry or a page without an image reads nothing.
#pragma once

#include <string>
#include <vector>

#include "imaging/page/formimageprocessor.h"
#include "processing/dictionary.h"
#include "processing/enginevote.h"
#include "processing/recognisers.h"

class CTextBox;

namespace processing {

// One run of cells to read.
struct FieldRequest {
    std::string fieldName;
    // The first cell in inches from the "TopLeft1" mark, the cell count, size,
    // gap and direction, and the character-type mask (256 and 512 for a line
    // of check boxes, which steps by the check size).
    FieldLayout layout;
    int fieldTypeCode = 0;     // FieldFormat, 24 for check boxes
    std::string format;        // the format pattern of formatted fields
    bool useDictionary = true; // correct against the dictionary when one is given
    int engineMask = 7;
    int charSetFlags = 0;
    const Dictionary* dictionary = nullptr; // not owned
};

// The image of the cell at the layout's rectangle, cut from the page and
// cleaned as every cell is before it is read; null without a page.
GlobalHandle CutCell(CFormImageProcessor& page, const FieldLayout& cell);

// Reads the cells. rawText, when given, receives the hand-print engine's
// text before dictionary correction (only when its reading is taken and not
// empty); candidates receives the dictionary words close to it.
FieldReading RecognizeFieldImpl(CFormImageProcessor& page, const Recognisers& recognisers, const FieldRequest& request,
                                std::string* rawText = nullptr, std::vector<std::string>* candidates = nullptr);
// The same for text boxes and form-ID boxes, whose cells step by the cell
// size whatever the check size says.
FieldReading RecognizeField(CFormImageProcessor& page, const Recognisers& recognisers, const FieldRequest& request,
                            std::string* rawText = nullptr, std::vector<std::string>* candidates = nullptr);

// A whole text box read as one run of its cells, its position measured from
// the "TopLeft1" mark at (markX, markY) inches; no dictionary.
FieldRequest TextBoxRequest(const CTextBox& box, double markX, double markY);

} // namespace processing
