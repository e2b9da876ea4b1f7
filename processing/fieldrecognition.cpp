/*
 * Cuts each cell of a field out of the page and reads its characters through CellReader into up to
 * four passes. Then it applies the alphanumeric or formatted field-level pass and combines the
 * recognisers' field-pass readings. Boxed fields step the layout from cell to cell. A single-cell
 * field is either split into characters (free masks) or read whole as one character.
 */
#include "processing/fieldrecognition.h"

#include <initializer_list>

#include "formmodel/textbox.h"
#include "platform/cp1252.h"
#include "processing/characterrecognition.h"
#include "processing/fieldinterpretation.h"
#include "processing/normalisation.h"
#include "processing/segmentation.h"
#include "processing/trainingcharacter.h"

namespace processing {

namespace {

constexpr int kDespeckleBand = 12;

bool IsFormatted(int mask)
{
    return mask == CM_FORMATTED_BOXED || mask == CM_FORMATTED_FREE;
}

bool IsAlphanumeric(int mask)
{
    return mask == CM_ALNUM_BOXED || mask == CM_ALNUM_FREE;
}

// The one cell of these fields holds a whole word or number.
bool IsFreeMask(int mask)
{
    return mask == CM_DIGITS_FREE || mask == CM_LOWER_FREE || mask == CM_UPPER_FREE || mask == CM_MIXED_FREE ||
           mask == CM_ALNUM_FREE || mask == CM_FORMATTED_FREE;
}

// Reads the characters of one field into its passes; in training mode they
// train the classifiers instead, each with the character its cell stands for.
class CellReader {
public:
    // Keeps references to the recognisers and the request, which must outlive the reader; the mask
    // is copied.
    CellReader(const Recognisers& recognisers, const FieldRequest& request, const CFormsDoc* form)
        : m_recognisers(recognisers), m_request(request), m_mask(request.layout.mask), m_form(form)
    {}

    // Reads character image number position, with the extra passes of an
    // alphanumeric field when extraMasks are given (not while training).
    void Read(HGLOBAL image, int position, std::initializer_list<int> extraMasks, FieldPasses& passes) const
    {
        const std::string_view format = m_request.format;
        // Only cells within the format's length have a format letter; later cells of a formatted
        // field are read as ordinary characters.
        const bool formatCell = IsFormatted(m_mask) && position < static_cast<int>(format.size());
        int normalMask = m_mask;
        // A 'P' cell is normalised with the punctuation set but is still recognised with the
        // field's own mask.
        if (formatCell && Cp1252ToUpper(format[static_cast<std::size_t>(position)]) == 'P')
            normalMask = kPunctuationSet;
        std::string trainingCharacter;
        if (m_recognisers.training) {
            // A punctuation cell is normalised as punctuation.
            char punctuation = 1;
            GetTrainingCharacter(m_form, m_request.fieldName, position, trainingCharacter, punctuation);
            if (punctuation)
                normalMask = kPunctuationSet;
        }
        const GlobalHandle normalized(
            NormalizeCharacter(image, m_request.fieldName, normalMask, m_request.fieldTypeCode));
        CharacterRequest character{m_mask,
                                   m_request.fieldTypeCode,
                                   m_request.engineMask,
                                   m_request.charSetFlags,
                                   m_request.fieldName,
                                   position,
                                   trainingCharacter};
        if (formatCell)
            RecognizeFormattedCharacter(m_recognisers, image, normalized.get(), format, position, character,
                                        passes[kFieldPass]);
        else
            RecognizeCharacter(m_recognisers, image, normalized.get(), character, passes[kFieldPass]);
        // The extra masks fill passes 1, 2 and 3 in list order (digit, lower, upper), so callers
        // must list them in that order. In training, only the field pass is run.
        int pass = kDigitPass;
        for (const int extra : extraMasks) {
            if (m_recognisers.training)
                break;
            character.runMask = extra;
            RecognizeCharacter(m_recognisers, image, normalized.get(), character, passes[pass++]);
        }
    }

private:
    const Recognisers& m_recognisers;
    const FieldRequest& m_request;
    int m_mask;
    const CFormsDoc* m_form;
};

} // namespace

// The cleaning calls receive the cut image and their results are not used, so they work on that
// image, which the returned handle holds.
GlobalHandle CutCell(CFormImageProcessor& page, const FieldLayout& cell)
{
    GlobalHandle image(page.ExtractRegion8(cell.left, cell.top, cell.right, cell.bottom));
    page.FillGaps(image.get());
    page.Despeckle(image.get(), kDespeckleBand);
    return image;
}

FieldReading RecognizeFieldImpl(CFormImageProcessor& page, const Recognisers& recognisers, const FieldRequest& request,
                                std::string* rawText, std::vector<std::string>* candidates)
{
    const int mask = request.layout.mask;
    const CellReader reader(recognisers, request, page.m_formDoc);
    // Strings all through, so default construction clears it; the braced form
    // crashes clang 14, which the fuzz build uses.
    FieldPasses passes;
    // This is a copy, so NextBoxRect can advance it cell by cell without changing the request.
    FieldLayout cell = request.layout;
    if (cell.cells != 1) {
        // Only a boxed alphanumeric field reads the extra passes. The position passed is the cell
        // index, which also indexes the format and the training characters.
        const bool extra = mask == CM_ALNUM_BOXED;
        for (int i = 0; i < cell.cells; ++i) {
            const GlobalHandle image = CutCell(page, cell);
            if (extra)
                reader.Read(image.get(), i, {2, 8, 32}, passes);
            else
                reader.Read(image.get(), i, {}, passes);
            NextBoxRect(cell);
        }
    } else {
        const GlobalHandle image = CutCell(page, cell);
        std::vector<GlobalHandle> characters;
        // A free field is split into characters, each read at its index in the split; any other
        // single cell is read whole as character 0. A free field that splits into nothing reads no
        // characters.
        if (IsFreeMask(mask))
            characters = SegmentCharacters(image.get());
        const bool extra = mask == CM_ALNUM_FREE;
        const int count = IsFreeMask(mask) ? static_cast<int>(characters.size()) : 1;
        for (int i = 0; i < count; ++i) {
            const HGLOBAL character = IsFreeMask(mask) ? characters[static_cast<std::size_t>(i)].get() : image.get();
            if (extra)
                reader.Read(character, i, {1, 4, 16}, passes);
            else
                reader.Read(character, i, {}, passes);
        }
    }

    // After a field-level pass the flag is cleared, so CombineEngineResults does not correct the
    // words again as a whole.
    bool useDictionary = request.useDictionary;
    if (IsFormatted(mask)) {
        CorrectFormattedWords(request.format, useDictionary, passes[kFieldPass], request.engineMask, rawText,
                              request.dictionary);
        useDictionary = false;
    } else if (IsAlphanumeric(mask)) {
        ChooseAlphanumericReadings(useDictionary, passes, request.engineMask, rawText, request.dictionary);
        useDictionary = false;
    }
    // Only the field pass goes on; the other passes serve only the alphanumeric choice.
    return CombineEngineResults(mask, useDictionary, std::move(passes[kFieldPass]), request.engineMask,
                                request.charSetFlags, request.dictionary, rawText, candidates);
}

FieldReading RecognizeField(CFormImageProcessor& page, const Recognisers& recognisers, const FieldRequest& request,
                            std::string* rawText, std::vector<std::string>* candidates)
{
    FieldRequest boxes = request;
    // Zero check sizes make the cells step by the cell size; the copy leaves the caller's request
    // unchanged.
    boxes.layout.checkWidth = boxes.layout.checkHeight = 0;
    return RecognizeFieldImpl(page, recognisers, boxes, rawText, candidates);
}

FieldRequest TextBoxRequest(const CTextBox& box, double markX, double markY)
{
    // The layout is the first cell's rectangle in inches from the mark, so right and bottom each
    // add one cell size. The dictionary stays null, so nothing is corrected even though
    // useDictionary defaults to true.
    FieldRequest r;
    r.fieldName = box.m_fieldName;
    r.layout.left = box.m_x - markX;
    r.layout.top = box.m_y - markY;
    r.layout.right = r.layout.left + box.m_cellWidth;
    r.layout.bottom = r.layout.top + box.m_cellHeight;
    r.layout.cells = box.m_boxCount;
    r.layout.cellWidth = box.m_cellWidth;
    r.layout.cellHeight = box.m_cellHeight;
    r.layout.gap = box.m_cellGap;
    r.layout.vertical = box.m_vertical;
    r.layout.mask = box.m_recognitionMask;
    r.fieldTypeCode = box.m_fieldFormat;
    r.format = box.m_customFormat;
    r.engineMask = box.m_engineMask;
    r.charSetFlags = box.m_charSetFlags;
    return r;
}

} // namespace processing
