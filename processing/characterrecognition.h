// Character recognition dispatch: one character image goes to the
// recognisers that the field's engine mask selects, and each of them adds its
// answer (one character and one confidence entry; a blank with "1.00" when it
// has none) to its reading of the pass.
//
// Characters that may be punctuation (digit cells, e-mail and phone fields,
// the "P" cells of formatted fields) are first offered to the secondary
// classifier with a punctuation set; a sign, point or "@" that it finds there
// is taken for the hand-print reading too, and the hand-print engine is not
// asked for that character.
#pragma once

#include <string_view>

#include "platform/globalmem.h"
#include "processing/confidence.h"
#include "processing/recognisers.h"

namespace processing {

// How one character is read.
struct CharacterRequest {
    int runMask = 0;       // character-type mask of this reading (1 .. 2048, 256/512, 0x10000)
    int fieldTypeCode = 0; // the text box's field type, 24 for check boxes
    int engineMask = 0;    // bits 1 hand-print, 2 secondary, 4 tertiary
    int charSetFlags = 0;  // Extended (1), Standard Font (2)
    // What the character trains in training mode: the field name as read
    // (part word included), the character's position in it and the character
    // the cell stands for.
    std::string_view fieldName{};
    int position = 0;
    std::string_view trainingCharacter{};
};

// The hand-print engine's mode for a character-type mask: the alphanumeric
// masks 1024 and 2048 read in the mixed-case modes 0x40 and 0x80, every other
// mask is its own mode.
int HandPrintMode(int mask) noexcept;

// Reads one character: cellImage as cut and cleaned (the hand-print engine's
// input; null when it could not be cut), normalized its 60 x 76 form (the
// classifiers' input; null when blank). Neither image is taken over.
// In training mode the normalised image trains the selected classifiers
// instead, and nothing is read.
void RecognizeCharacter(const Recognisers& recognisers, HGLOBAL cellImage, HGLOBAL normalized,
                        const CharacterRequest& request, PassReadings& readings);

// Reads the character at position of a formatted field by its format letter
// (in either case): "M" mixed case, "U" upper case, "L" lower case, "N" digit,
// "P" punctuation, "X" any of them (read in all four modes; the mode whose
// hand-print confidence is highest wins, ties to mixed case, then upper case,
// then lower case). Any other letter, or a position past the format, reads
// nothing. request.runMask is not used. In training mode an "X" cell trains
// once, as mixed case.
void RecognizeFormattedCharacter(const Recognisers& recognisers, HGLOBAL cellImage, HGLOBAL normalized,
                                 std::string_view format, int position, const CharacterRequest& request,
                                 PassReadings& readings);

} // namespace processing
